#pragma once
#include "../show/SceneHelpers.h"
#include "../show/ShowFixture.h"
#include "base/widgets/VXMessageBox.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXDelegates.h"
#include "base/widgets/VXTimeEdit.h"
#include "show/Page.h"
#include "ui/scene/EditSceneWnd.h"
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <memory>

// The main window's part the scene editor relies on: undo points, step
// changes and the undo reset reach the editor; the output switch flips the
// setting; message boxes answer as the test says and are counted.
struct EditorHooks : CMainHooks {
    CEditSceneWnd* editor = nullptr;
    CIniFile* ini = nullptr;
    QStringList renamed;
    bool panels = true;

    void AddUndoPoint(int type, QString const& name) override
    {
        if (editor)
            editor->AddUndoPoint(type, name);
    }
    void UpdateCurStep(CScene* scene) override
    {
        if (editor)
            editor->UpdateCurStep(scene);
    }
    void ResetUndoType() override
    {
        if (editor)
            editor->ResetUndoType();
    }
    void ForgetFixtures(QList<CFixture*> const& fixtures) override
    {
        if (editor)
            editor->ForgetFixtures(fixtures);
    }
    void EnableEditDmx() override { ini->sendEditDmx = !ini->sendEditDmx; }
    void EnableToolPanels(bool enable) override { panels = enable; }
    void UpdateSceneName(CScene* scene) override { renamed << scene->name; }
};

// A show whose first page holds scenes on virtual fixtures, and a scene
// editor shown over it.
struct EditorFixture : ShowFixture {
    EditorHooks hooks;
    std::unique_ptr<CEditSceneWnd> editor;
    int questions = 0;
    int answer = QMessageBox::No;
    int closed = 0;
    // The effect editors asked for: "kind flag".
    QStringList asked;

    EditorFixture()
    {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        hooks.ini = &ini;
        pMainWnd = &hooks;
        show->curPage = show->firstPage;
        SetVXMessageBox([this](QMessageBox::Icon, QWidget*, QString const&, QString const&,
                               QMessageBox::StandardButtons) {
            questions++;
            return answer;
        });
    }
    ~EditorFixture()
    {
        editor.reset();
        SetVXMessageBox({});
    }
    CPage* Page() const { return show->firstPage; }
    CScene* Scene(QString const& name) { return Page()->AddScene(name, false); }
    // Opens the editor on a scene, as the pages window does.
    CEditSceneWnd& Open(CScene* scene)
    {
        editor.reset(new CEditSceneWnd(nullptr));
        hooks.editor = editor.get();
        QObject::connect(editor.get(), static_cast<void (CLiveEditor::*)()>(&CLiveEditor::closeWnd), [this] { closed++; });
        QObject::connect(editor.get(), &CLiveEditor::editEffect,
                         [this](eEffect kind, bool flag) { asked << QString("%1 %2").arg(int(kind)).arg(flag); });
        editor->resize(1000, 600);
        editor->show();
        show->editScene = scene;
        editor->SetScene(Page(), scene, show->IsPlaying(scene));
        return *editor;
    }
    QTableWidget* Steps() const { return editor->pStepTable; }
    QTableWidget* Undos() const { return editor->pUndoTable; }
    QString Cell(int row, int column) const
    {
        QTableWidgetItem* item = Steps()->item(row, column);
        return item ? item->text() : QString("-");
    }
    QStringList UndoNames() const
    {
        QStringList names;
        for (int r = 0; r < Undos()->rowCount(); r++)
            names << Undos()->item(r, 0)->text();
        return names;
    }
    void ClickRow(int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QRect r = Steps()->visualItemRect(Steps()->item(row, 2));
        QTest::mouseClick(Steps()->viewport(), Qt::LeftButton, mods, r.center());
    }
    void Press(int button) { QTest::mouseClick(editor->pButtons[button], Qt::LeftButton); }
    bool Enabled(int button) const { return editor->pButtons[button]->isEnabled(); }
    // A fader of a universe channel moves.
    void Fader(int channel, int level) { show->UpdateCursorChannelLevel(0, channel, (unsigned char)level); }
    int StepLevel(CStep* step, int channel) const { return LevelOf(step, show->GetVirtualFixture(0, channel)); }
};
