/*
 * Keeps secrets in a table in memory, counts the calls and can be told to stop answering.
 */
#pragma once
#include "base/SecretStore.h"
#include <QHash>

// Stands in for the credential store; never touches a real one.
struct CFakeSecretStore : CSecretStore {
    QHash<QString, QString> values;
    bool answers = true;
    int calls = 0;

    eAnswer Read(QString const& name, QString& value) override
    {
        ++calls;
        // The call is counted already, and value is left untouched unless the name is found.
        if (!answers)
            return NoAnswer;
        if (!values.contains(name))
            return NotFound;
        value = values.value(name);
        return Found;
    }
    bool Write(QString const& name, QString const& value) override
    {
        ++calls;
        if (answers)
            values[name] = value;
        return answers;
    }
};
