#pragma once
#include <QList>

class CFixtureProfile;

// Summary of what the current fixture selection offers.
class CSelection {
public:
    QList<CFixtureProfile*> profiles;
};
