/*
 * Wraps an mbedtls AES context so that a key is set once through one of the two setters, and
 * blocks are then ciphered with the method of the same direction.
 */
#include "Aes128.h"
#include <mbedtls/aes.h>

void CAes128::Deleter::operator()(mbedtls_aes_context* context) const
{
    // Zeroes the round keys before the memory goes back.
    mbedtls_aes_free(context);
    delete context;
}

CAes128::CAes128()
    : context(new mbedtls_aes_context)
{
    mbedtls_aes_init(context.get());
}

CAes128::~CAes128() = default;

void CAes128::SetEncryptKey(const unsigned char* key)
{
    // mbedtls takes the key size in bits, so 16 bytes become 128.
    mbedtls_aes_setkey_enc(context.get(), key, KeySize * 8);
}

void CAes128::SetDecryptKey(const unsigned char* key)
{
    mbedtls_aes_setkey_dec(context.get(), key, KeySize * 8);
}

void CAes128::Encrypt(unsigned char* block) const
{
    mbedtls_aes_crypt_ecb(context.get(), MBEDTLS_AES_ENCRYPT, block, block);
}

void CAes128::Decrypt(unsigned char* block) const
{
    mbedtls_aes_crypt_ecb(context.get(), MBEDTLS_AES_DECRYPT, block, block);
}
