// The About dialog: its caption, icon, name and version, and the "Ok" button that closes it.

#include "app/dialogs/about/about_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "base/pictures/pictures.h"
#include "dialogs/dialog_test_support.h"
#include "support/qstring_printer.h"

namespace tarnwell::app {
namespace {

using test::Click;
using test::Control;

// Builds the dialog, checks what it displays, then shows it and presses its button to see how it
// closes.
TEST(AboutDialog, ShowsTheProgramsIconNameAndVersionAndOkClosesIt) {
    AboutDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "Program Information");
    auto* version = Control<QLabel>(&dialog, "version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "Tarnwell v2.0.0.7");
    auto* icon = Control<QLabel>(&dialog, "icon");
    ASSERT_NE(icon, nullptr);
    const QPixmap shown = icon->pixmap();
    ASSERT_FALSE(shown.isNull());
    // The size is measured in device-independent pixels, so a pixmap with more real pixels for a
    // scaled screen still counts as 48 by 48.
    EXPECT_EQ(shown.deviceIndependentSize().toSize(), QSize(48, 48));
    EXPECT_TRUE(shown.toImage() == LoadPicture("about_icon").toImage());
    auto* ok = Control<QPushButton>(&dialog, "c1");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "Ok");
    EXPECT_TRUE(ok->isDefault());

    // Shown without exec(), whose own event loop would block before the click below.
    dialog.show();
    ASSERT_TRUE(dialog.isVisible());
    Click(&dialog, "c1");
    EXPECT_FALSE(dialog.isVisible());
    // Being hidden is not enough: a dialog that was rejected would be hidden too.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace tarnwell::app
