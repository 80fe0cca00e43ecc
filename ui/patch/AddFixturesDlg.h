#pragma once
#include "PatchRecords.h"
#include <QDialog>

// The modeless add-fixtures dialog over the present patch: it emits
// accepted() or rejected() when closed and is deleted by its creator, who
// reads the patch tab's lists on OK. The patch editor builds it.
class CAddFixturesDlg : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // An existing fixture, or matrix, entered as an old patch record.
    virtual void InsertFixture(CFixture* fixture) = 0;
    virtual void InsertMatrix(CMatrix* matrix) = 0;
    virtual CPatchLists& Lists() = 0;
};
