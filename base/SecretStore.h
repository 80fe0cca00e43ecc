#pragma once
#include <QString>

// Where secrets live instead of the settings file. The settings object only
// sees this interface, so tests hand it a fake and never reach a real store.
class CSecretStore {
public:
    enum eAnswer { Found, NotFound, NoAnswer };
    virtual ~CSecretStore() = default;
    virtual eAnswer Read(QString const& name, QString& value) = 0;
    // False when the store did not take the value.
    virtual bool Write(QString const& name, QString const& value) = 0;
};

// The operating system's credential store. Each call waits at most
// timeoutMs for the store, so a machine without one never hangs the program.
class CKeychainStore : public CSecretStore {
public:
    explicit CKeychainStore(QString const& service, int timeoutMs = 3000);
    eAnswer Read(QString const& name, QString& value) override;
    bool Write(QString const& name, QString const& value) override;

private:
    QString service;
    int timeoutMs;
};
