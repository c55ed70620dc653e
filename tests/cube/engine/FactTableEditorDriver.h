#pragma once
// Real input on the fact-table editor: clicks on the cells of its grid, F2,
// typed keys and Enter, clicks on its buttons and on the navigator's.

#include "cube/engine/xhFactTableEditor.h"
#include "platform/gui/DBGrid.h"
#include "platform/gui/DBNavigator.h"
#include "platform/gui/GuiTestSupport.h"

#include <QTableView>
#include <QTimer>
#include <QToolButton>

struct TEditorDriver {
  TFactTableEditor *Form;

  QTableView *View() const { return Form->Grid->View(); }
  int Column(const QString &Field) const {
    for (int C = 0; Form->Grid->ColumnField(C); ++C)
      if (Form->Grid->ColumnField(C)->FieldName() == Field)
        return C;
    ADD_FAILURE() << "no column " << Field.toStdString();
    return 0;
  }
  void ClickCell(int Row, const QString &Field) const {
    GuiTest::Click(View()->viewport(), View()->visualRect(View()->model()->index(Row, Column(Field))).center());
    QCoreApplication::processEvents();
  }
  // Opens the cell's editor with F2, types the text over the old one, Enter
  // (the editor commits by a queued call).
  void Type(int Row, const QString &Field, const QString &Text) const {
    ClickCell(Row, Field);
    GuiTest::PressKey(View(), Qt::Key_F2);
    QWidget *Editor = Form->Grid->Editor();
    ASSERT_TRUE(Editor);
    GuiTest::PressKey(Editor, Qt::Key_A, Qt::ControlModifier);
    for (QChar C : Text)
      GuiTest::PressKey(Editor, 0, Qt::NoModifier, QString(C));
    GuiTest::PressKey(Editor, Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  void Press(QToolButton *Button) const {
    ASSERT_TRUE(Button->isEnabled()) << Button->objectName().toStdString();
    GuiTest::Click(Button, Button->rect().center());
    QCoreApplication::processEvents();
  }
  void Navigate(TNavigateBtn B) const { Press(Form->Navigator->Button(B)); }
  int CurrentRow() const { return View()->currentIndex().row(); }
};

// Runs Script inside the editor's modal loop (the dialog is shown by then).
inline void WhenShown(TForm *Editor, std::function<void(TEditorDriver &)> Script) {
  auto *Form = static_cast<TFactTableEditor *>(Editor);
  QTimer::singleShot(0, Form, [Form, Script] {
    TEditorDriver D{Form};
    Script(D);
  });
}
