#pragma once
#include <memory>

struct mbedtls_aes_context;

// One AES-128 key schedule, for enciphering or for deciphering single 16-byte
// blocks in place. The schedule is wiped when the object is freed; nothing
// is allocated after SetKey.
class CAes128 {
public:
    enum { KeySize = 16, BlockSize = 16 };

    CAes128();
    ~CAes128();
    CAes128(CAes128 const&) = delete;
    CAes128& operator=(CAes128 const&) = delete;

    void SetEncryptKey(const unsigned char* key);
    void SetDecryptKey(const unsigned char* key);
    // Runs the block through the schedule in the direction its key was set for.
    void Encrypt(unsigned char* block) const;
    void Decrypt(unsigned char* block) const;

private:
    struct Deleter {
        void operator()(mbedtls_aes_context* context) const;
    };
    std::unique_ptr<mbedtls_aes_context, Deleter> context;
};
