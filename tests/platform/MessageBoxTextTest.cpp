// The boxes as the user reads them, in a UTF-8 and a Shift_JIS locale: every
// kind of message, made where the program makes it.
#include "base/CodePage.h"
#include "base/FileErrors.h"
#include "base/FileHead.h"
#include "clipboard/Clipboard.h"
#include "imaging/Bitmap.h"
#include "imaging/Jpeg.h"
#include "platform/filedialog/FileDialogRequest.h"
#include "platform/qt/MessageBoxes.h"
#include "tests/support/Locales.h"
#include "tests/support/MemoryClipboard.h"
#include "tests/support/OffscreenQt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>

namespace sorvak {
namespace {

// Registers the offscreen Qt environment once for this test binary; the variable exists only so
// that the call runs at static start-up.
[[maybe_unused]] ::testing::Environment* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::OffscreenQtEnvironment);

// A message box's window title and text, as read from the widget.
struct Shown {
    QString caption, text;
};

// Runs `show`, reads the modal box it opens and presses its OK.
Shown ReadBox(const std::function<void()>& show) {
    // Gives the application a known name before each box, so the caption checks below have a fixed
    // value.
    QApplication::setApplicationName(QStringLiteral("Sorvak"));
    Shown shown;
    QTimer poll;
    // The timer fires inside the modal loop that show() enters; it reads the active box and clicks
    // its first button, which ends the loop and lets show() return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = {box->windowTitle(), box->text()};
            box->buttons().first()->click();
        }
    });
    // Polls every 10 ms; the timer is destroyed, and so stops, when ReadBox returns.
    poll.start(10);
    show();
    return shown;
}

// Runs make, which must throw, then shows the caught exception as the program does; if nothing
// throws, the test fails and an empty Shown comes back.
template <typename Make> Shown ErrorBoxOf(Make make) {
    try {
        make();
    } catch (const std::exception& failure) {
        return ReadBox([&] { platform::ShowException(failure); });
    }
    ADD_FAILURE() << "nothing failed";
    return {};
}

TEST(MessageBoxText, EveryKindReadsRightInUtf8AndShiftJis) {
    for (const char* locale : {"ja_JP.UTF-8", "ja_JP.SJIS"}) {
        SCOPED_TRACE(locale);
        test::ScopedLocale set(locale);
        if (!set.Usable()) {
            ADD_FAILURE() << "locale " << locale << " missing: run scripts/deps.sh";
            continue;
        }
        // A file name arrives in the locale's code page, as the dialog gives it.
        const std::string path = codepage::FromUtf8("/nonexistent-folder/日本語.txt");
        // The code page must be detected as Shift_JIS exactly when the locale name contains SJIS.
        ASSERT_EQ(codepage::System(), std::string(locale).find("SJIS") != std::string::npos
                                          ? codepage::ShiftJis
                                          : codepage::Utf8);

        MemoryClipboard system;
        // A hung owner makes the clipboard query fail, which must give the cannot-open message.
        system.OwnerHung = true;
        TClipboard clipboard(system);
        Shown box = ErrorBoxOf([&] { clipboard.QueryFormat(CF_TEXT); });
        EXPECT_EQ(box.caption, "Sorvak");
        EXPECT_EQ(box.text, "クリップボードを開くことができません.");

        box = ErrorBoxOf([&] { OutputFile file(FilePath::FromName(path)); });
        EXPECT_TRUE(box.text.startsWith("ファイル \"/nonexistent-folder/日本語.txt\". "))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.endsWith(" を作成できません.")) << box.text.toStdString();
        // No replacement character means the name's bytes were decoded in the right code page.
        EXPECT_FALSE(box.text.contains(QChar::ReplacementCharacter)) << box.text.toStdString();

        // The same name in the text that a file that cannot be read gives.
        box = ErrorBoxOf([&] { ReadFileHeadOrThrow(FilePath::FromName(path), 16); });
        EXPECT_TRUE(box.text.startsWith("ファイル \"/nonexistent-folder/日本語.txt\". "))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.endsWith(" は開けません.")) << box.text.toStdString();
        EXPECT_FALSE(box.text.contains(QChar::ReplacementCharacter)) << box.text.toStdString();

        box = ErrorBoxOf([] { platform::ThrowNameTooLong(); });
        EXPECT_EQ(box.text, "ファイル名が長すぎます.");

        box = ErrorBoxOf([] { throw EWriteError(); });
        EXPECT_EQ(box.text, "ストリームへの書き込みエラー.");

        box = ErrorBoxOf([] { TBitmap().LoadClipboardBitmap(CF_BITMAP, nullptr, nullptr); });
        EXPECT_EQ(box.text, "未対応のクリップボード データです.");

        box = ErrorBoxOf([] { throw EJPEG(42); });
        EXPECT_EQ(box.text, "JPEG エラー #42.");

        // Information boxes take their caption and text as given; nothing throws here, so ReadBox
        // is called directly.
        box = ReadBox([] {
            platform::ShowInformationBox("情報",
                                         "クリップボードが空か未サポートのフォーマットです。");
        });
        EXPECT_EQ(box.caption, "情報");
        EXPECT_EQ(box.text, "クリップボードが空か未サポートのフォーマットです。");
    }
}

} // namespace
} // namespace sorvak
