// Every kind of shown text in the language of the locale the test runs under
// (its ctest entries set LC_ALL): Japanese, byte for byte as it always was,
// under Japanese and C locales; English under any other, also where the
// locale's character set cannot hold Japanese.
#include "base/CodePage.h"
#include "base/FileErrors.h"
#include "base/FileHead.h"
#include "clipboard/Clipboard.h"
#include "clipboard/DropFiles.h"
#include "dialogs/SavePictureDialog.h"
#include "driver/ModMain.h"
#include "formtext/FormText.h"
#include "imaging/Bitmap.h"
#include "imaging/Jpeg.h"
#include "imaging/Png.h"
#include "platform/filedialog/FileDialogFilters.h"
#include "platform/qt/MessageBoxes.h"
#include "platform/qt/QtAnsi.h"
#include "platform/qt/QtTranslations.h"
#include "platform/qt/ShownTexts.h"
#include "tests/support/MemoryClipboard.h"
#include "tests/support/OffscreenQt.h"
#include "tests/support/TestFiles.h"
#include "widgets/FrText.h"
#include "widgets/PicturePanel.h"
#include "widgets/PreviewForm.h"
#include "widgets/SilentPaintPanel.h"
#include "widgets/WriteProgressWindow.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace sorvak {
namespace {

// Registers a global test environment at static initialisation, before any test runs; gtest takes
// ownership of the object it is given, and the variable exists only to hold the call's result.
[[maybe_unused]] ::testing::Environment* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new test::OffscreenQtEnvironment);

// What a message box showed: its window title, its text and the text of its first button.
struct Box {
    QString caption, text, button;
};

// Runs `show`, reads the modal box it opens and presses its button.
Box ReadBox(const std::function<void()>& show) {
    Box shown;
    QTimer poll;
    // The timer ticks every 10 ms while show() blocks inside the box's own modal loop; a tick that
    // finds a modal QMessageBox records it and clicks its first button, which closes the box and
    // lets show() return. If no message box ever opens, the returned Box stays empty.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Read before the click, because the click closes the box.
            shown = {box->windowTitle(), box->text(), box->buttons().first()->text()};
            box->buttons().first()->click();
        }
    });
    poll.start(10);
    show();
    return shown;
}

Box ErrorBox(const std::function<void()>& fail) {
    // Only exceptions derived from std::exception are caught and shown; anything else propagates
    // out of the test. If fail() returns normally, the test is marked failed and an empty Box
    // comes back.
    try {
        fail();
    } catch (const std::exception& failure) {
        return ReadBox([&] { platform::ShowException(failure); });
    }
    ADD_FAILURE() << "nothing failed";
    return {};
}

QString ErrorBoxOf(const std::function<void()>& fail) {
    return ErrorBox(fail).text;
}

// Keeps the title the dispatch gives the file list's save dialog.
class TitleOfFileList : public FileListWindow {
public:
    // Keeps a reference to the caller's string, which must outlive this window. ShowModal copies
    // whatever title the dialog holds at that moment, and the memo text is dropped.
    explicit TitleOfFileList(std::string& title) : title_(title) {}
    TTextSaveDialog& SaveDialog() override { return dialog_; }
    void SetMemoText(const std::string&) override {}
    void ShowModal() override { title_ = dialog_.Title; }

private:
    std::string& title_;
    TTextSaveDialog dialog_;
};

// One checked text: kind names the row in failure messages, shown is what the program displayed,
// and japanese and english are the expected UTF-8 texts for the two kinds of locale.
struct Row {
    const char* kind;
    QString shown;
    std::string japanese, english;
};

class ShownLanguage : public ::testing::Test {
protected:
    // The test requires LC_ALL from its environment. setlocale with "" applies that environment,
    // and the test is skipped if the locale cannot be loaded. Japanese is expected for names
    // starting with "ja_" or "C.", or exactly "C" or "POSIX". For example, "C.UTF-8" expects
    // Japanese, while "en_US.UTF-8" and "de_DE.UTF-8" expect English.
    void SetUp() override {
        const char* wanted = std::getenv("LC_ALL");
        ASSERT_NE(wanted, nullptr) << "the test's ctest entry sets LC_ALL";
        locale_ = wanted;
        if (std::setlocale(LC_ALL, "") == nullptr)
            GTEST_SKIP() << "locale " << locale_ << " cannot be loaded: run scripts/deps.sh test";
        japanese_ = locale_.rfind("ja_", 0) == 0 || locale_.rfind("C.", 0) == 0 || locale_ == "C" ||
                    locale_ == "POSIX";
        // These two calls run only after setlocale has applied the locale under test.
        QApplication::setApplicationName(QStringLiteral("Sorvak"));
        platform::InstallQtTranslations();
    }

    // EXPECT rather than ASSERT, so every mismatching row is reported and not just the first. Each
    // shown text is compared as UTF-8.
    void Check(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            const std::string& expected = japanese_ ? row.japanese : row.english;
            EXPECT_EQ(row.shown.toStdString(), expected) << row.kind << " under " << locale_;
        }
    }

    std::string locale_;
    // SetUp always overwrites this unless it stops early.
    bool japanese_ = true;
};

TEST_F(ShownLanguage, ErrorAndInformationBoxes) {
    // A folder that does not exist, so creating or opening a file in it fails with ENOENT.
    const std::string missingFolder = "/nonexistent-folder-of-sorvak";
    // The system's own texts come from the C library, in the locale's language.
    const std::string noEntry = codepage::ToUtf8(std::strerror(ENOENT));
    // A clipboard whose owner is marked hung; querying it raises the error checked in the
    // "clipboard busy" row.
    MemoryClipboard hung;
    hung.OwnerHung = true;
    TClipboard clipboard(hung);

    test::TempDir folder;
    MemoryClipboard empty;
    TClipboard nothing(empty);
    DriverServices services;
    services.Clipboard = &nothing;
    services.ShowInformation = platform::ShowInformationBox;
    services.ProgramPath = (folder.Path() / "sorvak").string();
    // Constructing the module with an empty clipboard opens the information box checked below. The
    // module is destroyed when the lambda returns, before Check runs.
    const Box information = ReadBox([&] { TDataModule1 module(std::move(services)); });

    // Every ErrorBoxOf call runs while the row list is being built, each opening and dismissing
    // its own box.
    Check({
        {"clipboard busy", ErrorBoxOf([&] { clipboard.QueryFormat(CF_TEXT); }),
         "クリップボードを開くことができません.", "Cannot open the clipboard."},
        {"file not created",
         ErrorBoxOf([&] { OutputFile file(FilePath::FromSystem(missingFolder + "/a.txt")); }),
         "ファイル \"" + missingFolder + "/a.txt\". " + noEntry + " を作成できません.",
         "Cannot create file \"" + missingFolder + "/a.txt\". " + noEntry + "."},
        {"file not opened", ErrorBoxOf([&] {
             // Reads at most 16 bytes, but the file is missing, so the open itself fails.
             ReadFileHeadOrThrow(FilePath::FromSystem(missingFolder + "/b.dfm"), 16);
         }),
         "ファイル \"" + missingFolder + "/b.dfm\". " + noEntry + " は開けません.",
         "Cannot open file \"" + missingFolder + "/b.dfm\". " + noEntry + "."},
        {"write error", ErrorBoxOf([] { throw EWriteError(); }), "ストリームへの書き込みエラー.",
         "Stream write error."},
        {"out of memory", ErrorBoxOf([] { throw std::bad_alloc(); }),
         "システム リソースが足りません.", "Out of system resources."},
        {"unsupported data",
         ErrorBoxOf([] { TBitmap().LoadClipboardBitmap(CF_BITMAP, nullptr, nullptr); }),
         "未対応のクリップボード データです.", "Unsupported clipboard data."},
        {"jpeg error", ErrorBoxOf([] { throw EJPEG(42); }), "JPEG エラー #42.", "JPEG error #42."},
        {"form property", ErrorBoxOf([] {
             // The four pieces join into "Form1.Caption" plus the value "31" in the expected
             // texts.
             throw EFormReadError(formtext::SPropertyException, {"Form1", ".", "Caption", "31"});
         }),
         "Form1.Caption の読み込み中のエラー : 31.", "Error reading Form1.Caption: 31."},
        {"form nesting", ErrorBoxOf([] { throw EFormReadError(formtext::SNestingTooDeep); }),
         "フォーム記述の入れ子が深すぎます.", "Form description nested too deeply."},
        // The writers' own texts are English in every language.
        {"writer text", ErrorBoxOf([&] {
             // An image with no size set, so writing fails with the PNG writer's own message.
             TPNGObject().WriteToFile(FilePath::FromSystem((folder.Path() / "empty.png").string()));
         }),
         "Cannot save an empty image (width or height is 0)",
         "Cannot save an empty image (width or height is 0)"},
        {"error box button", ErrorBox([] { throw EWriteError(); }).button, "OK", "OK"},
        {"information caption", information.caption, "情報", "Information"},
        {"information text", information.text, "クリップボードが空か未サポートのフォーマットです。",
         "The clipboard is empty or holds an unsupported format."},
        {"information button", information.button, "OK", "OK"},
    });
}

TEST_F(ShownLanguage, DialogTitlesFiltersAndPanes) {
    test::TempDir folder;
    MemoryClipboard empty;
    TClipboard nothing(empty);
    DriverServices services;
    services.Clipboard = &nothing;
    services.ProgramPath = (folder.Path() / "sorvak").string();
    // This module exists only for the titles and filters of its two save dialogs.
    TDataModule1 module(std::move(services));

    // A clipboard holding one dropped file path, so the second module opens its file list window.
    MemoryClipboard files;
    files.SetData(CF_HDROP, BuildDropFilesBlock({"/home/u/a.txt"}));
    TClipboard fileList(files);
    DriverServices listServices;
    listServices.Clipboard = &fileList;
    listServices.ProgramPath = (folder.Path() / "sorvak").string();
    std::string fileListTitle;
    listServices.CreateFileListWindow = [&](TDataModule1&) {
        return std::make_unique<TitleOfFileList>(fileListTitle);
    };
    { TDataModule1 listModule(std::move(listServices)); }
    TOpenPictureDialog openPicture(nullptr);

    // The filter alternates between shown text and pattern, separated by '|'. Each '|' becomes NUL
    // before NameFiltersOf reads it, so "a|b" becomes "a\0b". The shown names are then joined with
    // newlines.
    auto names = [](std::string filter) {
        std::replace(filter.begin(), filter.end(), '|', '\0');
        QStringList shown;
        for (const platform::NameFilter& name : platform::NameFiltersOf(filter))
            shown.append(name.Text);
        return shown.join(u'\n');
    };
    QWidget host;
    widgets::PicturePanel panel;
    widgets::TSilentPaintPanel paint;
    // The pane's own texts come from the dialog; the caption of a picture
    // that fails to paint is the pane's.
    emit paint.Box()->PaintFailed();
    widgets::PreviewForm preview(QImage(8, 8, QImage::Format_RGB32));
    // Each call to the clock returns one second later than the last, so every reading the window
    // takes sees time passing.
    widgets::WriteProgressWindow progress(QStringLiteral("PNG"), [] {
        static auto now = widgets::WriteProgressWindow::Clock::now();
        return now += std::chrono::seconds(1);
    });
    progress.Report(10);
    // The progress window is found among the top-level widgets by object name, and its label by
    // type; if several match, the last one found wins.
    QLabel* progressLabel = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == u"WriteProgressWindow")
            progressLabel = window->findChild<QLabel*>();
    // Without the label there is nothing to check, so the test stops here.
    ASSERT_NE(progressLabel, nullptr);

    Check({
        {"picture title", platform::FromAnsi(module.SavePictureDialog1->Title),
         "クリップボード画像に名前を付けて保存", "Save Clipboard Picture As"},
        {"text title", platform::FromAnsi(module.TextSaveDialog1->Title),
         "クリップボードテキストに名前を付けて保存", "Save Clipboard Text As"},
        {"file list title", platform::FromAnsi(fileListTitle),
         "コピーされたファイルリストに名前を付けて保存", "Save Copied File List As"},
        {"picture filters", names(module.SavePictureDialog1->Filter),
         "ビットマップ (*.bmp) (*.bmp)\nJPEG イメージファイル (*.jpg) (*.jpg *.ipeg)\n"
         "PNG イメージファイル (*.png) (*.png)\nGIF イメージファイル (*.gif) (*.gif)",
         "Bitmaps (*.bmp) (*.bmp)\nJPEG image files (*.jpg) (*.jpg *.ipeg)\n"
         "PNG image files (*.png) (*.png)\nGIF image files (*.gif) (*.gif)"},
        {"text filters", names(module.TextSaveDialog1->Filter),
         "テキストファイル(*.txt) (*.txt)\nすべてのファイル (*.*)",
         "Text files (*.txt) (*.txt)\nAll files (*.*)"},
        {"open picture filter", names(openPicture.Filter),
         "すべての画像 (*.bmp;*.ico;*.wmf;*.emf;*.jpeg;*.jpg;*.png;*.gif) "
         "(*.bmp *.ico *.wmf *.emf *.jpeg *.jpg *.png *.gif)",
         "All pictures (*.bmp;*.ico;*.wmf;*.emf;*.jpeg;*.jpg;*.png;*.gif) "
         "(*.bmp *.ico *.wmf *.emf *.jpeg *.jpg *.png *.gif)"},
        {"preview check box", platform::ShownText(PreviewCheckCaption), "内容をプレビューする(&P)",
         "&Preview contents"},
        {"preview button", panel.PreviewButton()->toolTip(), "プレビュー", "Preview"},
        {"bad picture", paint.Caption(), "画像が不正です", "Invalid picture"},
        {"preview window", preview.windowTitle(), "プレビュー", "Preview"},
        {"progress", progressLabel->text(), "PNG 形式で保存しています...", "Saving as PNG..."},
    });
}

TEST_F(ShownLanguage, FileListWindow) {
    test::TempDir folder;
    MemoryClipboard memory;
    TClipboard clipboard(memory);
    // Settings live in the temporary folder, so nothing outside it is touched.
    TExtIniFile settings((folder.Path() / "sorvak").string());
    widgets::TextFormServices services;
    services.Clipboard = &clipboard;
    services.Settings = &settings;
    widgets::TTextForm form(std::move(services));
    // The texts are read straight after construction; the form is never shown.
    Check({
        {"title", form.windowTitle(), "ファイルのコピー", "Copied Files"},
        {"label", form.Label1->text(), "クリップボードにコピーされたファイルのパスです。",
         "The paths of the files copied to the clipboard."},
        {"copy", form.Button3->text(), "コピー", "Copy"},
        {"save", form.Button1->text(), "保存", "Save"},
        {"close", form.Button2->text(), "閉じる", "Close"},
    });
}

// Qt's own labels come from Qt's translations for the session's language,
// beside the program's texts.
TEST_F(ShownLanguage, QtLabelsFollowTheSession) {
    QFileDialog dialog;
    // Without the native dialog, Qt builds its own widgets, so the label can be found by object
    // name.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(lookIn, nullptr);
    const std::string label = lookIn->text().toStdString();
    // The expectation here depends on the Qt translations, not on japanese_: under C or POSIX the
    // label is expected in English.
    if (locale_.rfind("de_", 0) == 0)
        EXPECT_EQ(label, "Suchen in:");
    else if (locale_.rfind("ja_", 0) == 0)
        EXPECT_EQ(label, "アドレス:");
    else
        EXPECT_EQ(label, "Look in:");
}

} // namespace
} // namespace sorvak
