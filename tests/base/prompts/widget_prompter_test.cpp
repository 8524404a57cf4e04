// The real dialogs, answered by a timer that finds them as the active modal widget.

#include "base/prompts/widget_prompter.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "support/temp_dir.h"

namespace tarnwell::app {
namespace {

using test::TempDir;

// Runs `act` on the first modal dialog that opens (on the GUI thread, from the dialog's own event
// loop); closes it if `act` did not, so a failing test never hangs.
void WhenModalOpens(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        timer->stop();
        act(modal);
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
        timer->deleteLater();
    });
    timer->start();
}

TEST(WidgetPrompter, MessageBoxesShowFileNamesAsPlainTextAndReturnTheButton) {
    const QString text = "Cannot open <b>cam&amp;01</b>.ssf";
    QString shownText;
    Qt::TextFormat format = Qt::AutoText;
    QString title;
    bool hadNo = false;
    WhenModalOpens([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        format = box->textFormat();
        title = box->windowTitle();
        hadNo = box->button(QMessageBox::No) != nullptr;
        box->button(QMessageBox::No)->click();
    });
    WidgetPrompter prompter;
    const PromptButton answer =
        prompter.Message(nullptr, {PromptIcon::kQuestion, "Tarnwell", text,
                                   PromptButton::kYes | PromptButton::kNo, PromptButton::kYes});
    EXPECT_EQ(answer, PromptButton::kNo);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shownText, text);
    EXPECT_EQ(title, "Tarnwell");
    EXPECT_TRUE(hadNo);
}

TEST(WidgetPrompter, ThePasswordDialogMasksTheEntryAndReturnsIt) {
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QStringList labels;
    WhenModalOpens([&](QWidget* modal) {
        auto* entry = modal->findChild<QLineEdit*>();
        ASSERT_NE(entry, nullptr);
        echo = entry->echoMode();
        for (auto* label : modal->findChildren<QLabel*>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            labels.append(label->text());
        }
        entry->setText("s3cret");
        qobject_cast<QDialog*>(modal)->accept();
    });
    WidgetPrompter prompter;
    const auto password = prompter.Password(
        nullptr, {"Input file password", "This file requires a password.", "Password :", 0});
    EXPECT_EQ(password, QString("s3cret"));
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_TRUE(labels.contains("This file requires a password."));
    EXPECT_TRUE(labels.contains("Password :"));
}

TEST(WidgetPrompter, FileDialogsOfferTheFiltersAndReturnTheChoice) {
    TempDir dir;
    dir.Write("cam01.ssf", {1});
    QString title;
    QStringList filters;
    WhenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        dialog->selectNameFilter("AVI File (*.avi)");
        // Typed into the name field: selectFile leaves it alone while it has the focus.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("out.avi");
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, through QDialog
    });
    WidgetPrompter prompter;
    const auto saved = prompter.SaveFile(nullptr, {"Save AVI",
                                                   QString::fromStdString(dir.Path().string()),
                                                   {"SSF File (*.ssf)", "AVI File (*.avi)"},
                                                   {}});
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->path, QString::fromStdString((dir / "out.avi").string()));
    EXPECT_EQ(saved->filter, "AVI File (*.avi)");
    EXPECT_EQ(title, "Save AVI");
    EXPECT_EQ(filters, (QStringList{"SSF File (*.ssf)", "AVI File (*.avi)"}));

    WhenModalOpens([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(prompter.OpenFolder(nullptr, {"Select search folder", "/"}), std::nullopt);

    WhenModalOpens([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        // Typed, as a user would: selectFile leaves the name field alone while it has the focus,
        // which it may or may not have by now.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        name->setText("cam01.ssf");
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog::accept, through QDialog
    });
    EXPECT_EQ(prompter.OpenFile(
                  nullptr,
                  {"Open", QString::fromStdString(dir.Path().string()), {"SSF File (*.ssf)"}, {}}),
              QString::fromStdString((dir / "cam01.ssf").string()));
}

TEST(WidgetPrompter, ThePasswordDialogGivesUpAfterItsTimeOut) {
    WidgetPrompter prompter;
    QElapsedTimer clock;
    clock.start();
    // Nobody answers: the dialog's own time-out must end it as a Cancel. A guard closes it much
    // later should the time-out not work, so the test fails instead of hanging.
    QDialog* seen = nullptr;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        seen = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (seen != nullptr) seen->accept();
    });
    guard.start(20000);
    const auto password =
        prompter.Password(nullptr, {"Input file password", "", "Password :", 150});
    EXPECT_EQ(password, std::nullopt);
    EXPECT_EQ(seen, nullptr) << "the dialog did not time out by itself";
    EXPECT_GE(clock.elapsed(), 150);
}

}  // namespace
}  // namespace tarnwell::app
