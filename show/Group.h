#pragma once
#include "Trigger.h"
#include <QList>
#include <QString>

class CFixture;

// A group of fixtures and matrices; group 0 of the show owns them all.
class CGroup {
public:
    QString name;
    CVXTrigger trigger;
    QList<CFixture*> fixtures;

    explicit CGroup(QString const& groupName) : name(groupName) {}
    ~CGroup() = default;
    CGroup(CGroup const&) = delete;
    CGroup& operator=(CGroup const&) = delete;

    // With true the group owns its members and deletes them.
    void Release(bool deleteMembers);
};
