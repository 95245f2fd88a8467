// Saving without a dialog: which road the clipboard and the output name
// choose, the bytes written, free names in a folder, and nothing remembered.
#include "driver/QuickSave.h"

#include "base/ClipboardFormats.h"
#include "base/FileErrors.h"
#include "cli/CommandLine.h"
#include "clipboard/DropFiles.h"
#include "tests/support/Locales.h"
#include "tests/support/MemoryClipboard.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

using namespace sorvak;
namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

namespace {

// The picture is 32 bits per pixel, filled with 0x40, and holds width*height*4 bytes. A 3x2
// picture therefore holds 24 bytes. The cast makes the product a size_t before it is multiplied.
DeviceBitmap Picture(int width, int height) {
    DeviceBitmap bitmap;
    bitmap.Width = width;
    bitmap.Height = height;
    bitmap.BitsPerPixel = 32;
    bitmap.Bits.assign(static_cast<std::size_t>(width) * height * 4, 0x40);
    return bitmap;
}

// These are bit flags combined with "|". For example, APicture | Text is 3, and Fill tests each
// bit on its own.
enum Holds { Nothing = 0, APicture = 1, Text = 2, Files = 4 };

class QuickSave : public ::testing::Test {
protected:
    void Fill(int holds) {
        // Assigning a fresh MemoryClipboard clears the formats and owner settings of the previous
        // case before this case's formats are added.
        backend_ = MemoryClipboard();
        if (holds & APicture)
            backend_.SetBitmap(Picture(3, 2));
        if (holds & Text)
            backend_.SetData(CF_TEXT, std::string("a\nb\0", 4));
        if (holds & Files)
            backend_.SetData(CF_HDROP, BuildDropFilesBlock({"/a", "/b c"}));
    }

    // A fresh request and TClipboard are built on each call. The settings file is read beside
    // ProgramPath in the temporary folder, and standard output is collected in standardOutput_.
    QuickSaveResult Save(const std::string& output, std::optional<std::string> format = {},
                         bool noClobber = false) {
        TClipboard clipboard(backend_);
        QuickSaveRequest request;
        request.Output = output;
        request.NoClobber = noClobber;
        request.Format = std::move(format);
        request.ProgramPath = temp_ / "sorvak";
        request.WriteStandardOutput = [this](std::string_view bytes) { standardOutput_ += bytes; };
        // This is cleared so a path left from an earlier call cannot pass for the path of this
        // save.
        written_.clear();
        return SaveWithoutDialog(clipboard, request, &written_);
    }

    // In the tests below, mode 3 gives PNG when neither an extension nor a format chooses, and
    // mode 4 gives GIF.
    void Remember(int savePicMode) {
        WriteFileBytes(temp_ / "sorvak.ini",
                       "[PictureDialog]\r\nSavePicMode=" + std::to_string(savePicMode) + "\r\n");
    }

    test::TempDir temp_;
    MemoryClipboard backend_;
    std::string standardOutput_;
    std::string written_;
};

} // namespace

// The extension chooses the format regardless of case, and a given format overrides it. With no
// extension the remembered mode decides. A picture wins over text unless the output ends in
// ".txt". A format that the clipboard's content cannot satisfy yields NoPicture or
// NoTextOrFileList, and an empty clipboard yields NothingToSave whatever was asked.
TEST_F(QuickSave, ClipboardAndOutputChooseRoadAndFormat) {
    struct Case {
        const char* name;
        int holds;
        std::string output; // inside the temporary folder unless "-"
        std::optional<std::string> format;
        QuickSaveResult result;
        // The head is compared as a prefix: the signatures of PNG, BMP, JPEG and GIF, or the exact
        // text bytes.
        std::string head; // the first bytes written; empty for nothing written
    } cases[] = {
        {"png", APicture, "shot.png", {}, QuickSaveResult::Written, "\x89PNG"},
        {"bmp any case", APicture, "shot.BMP", {}, QuickSaveResult::Written, "BM"},
        {"jpg", APicture, "shot.jpg", {}, QuickSaveResult::Written, "\xFF\xD8\xFF"},
        {"jpeg", APicture, "shot.Jpeg", {}, QuickSaveResult::Written, "\xFF\xD8\xFF"},
        {"gif", APicture, "shot.gif", {}, QuickSaveResult::Written, "GIF8"},
        {"format wins", APicture, "shot.png", "gif", QuickSaveResult::Written, "GIF8"},
        {"no extension: remembered", APicture, "shot", {}, QuickSaveResult::Written, "\x89PNG"},
        {"stdout remembered", APicture, "-", {}, QuickSaveResult::Written, "\x89PNG"},
        {"stdout format", APicture, "-", "jpeg", QuickSaveResult::Written, "\xFF\xD8\xFF"},
        {"picture before text", APicture | Text, "shot", {}, QuickSaveResult::Written, "\x89PNG"},
        {"txt takes the text",
         APicture | Text,
         "notes.txt",
         {},
         QuickSaveResult::Written,
         "a\r\nb\r\n"},
        {"text", Text, "notes.md", {}, QuickSaveResult::Written, "a\r\nb\r\n"},
        {"text stdout", Text, "-", {}, QuickSaveResult::Written, "a\r\nb\r\n"},
        {"files", Files, "list.txt", {}, QuickSaveResult::Written, "/a\r\n/b c\r\n"},
        {"files stdout", Files, "-", {}, QuickSaveResult::Written, "/a\r\n/b c\r\n"},
        {"text asked, picture held",
         APicture,
         "notes.txt",
         {},
         QuickSaveResult::NoTextOrFileList,
         ""},
        {"picture asked, text held", Text, "shot.png", {}, QuickSaveResult::NoPicture, ""},
        {"format asked, files held", Files, "-", "png", QuickSaveResult::NoPicture, ""},
        {"empty", Nothing, "out", {}, QuickSaveResult::NothingToSave, ""},
        {"empty, picture asked", Nothing, "shot.png", {}, QuickSaveResult::NothingToSave, ""},
        {"empty, stdout", Nothing, "-", {}, QuickSaveResult::NothingToSave, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings file is rewritten with mode 3 before each case, so the check at the end
        // compares against a known file.
        Remember(3);
        Fill(c.holds);
        standardOutput_.clear();
        const std::string output = c.output == "-" ? c.output : temp_ / c.output;
        ASSERT_EQ(Save(output, c.format), c.result);
        const std::string bytes = c.output == "-" ? standardOutput_ : ReadFileBytes(output);
        EXPECT_EQ(bytes.substr(0, c.head.size()), c.head);
        if (c.head.empty()) {
            EXPECT_FALSE(fs::exists(output));
            EXPECT_EQ(standardOutput_, "");
        }
        if (c.output != "-")
            fs::remove(output);
        // Nothing remembered: the settings file is as it was.
        EXPECT_EQ(ReadFileBytes(temp_ / "sorvak.ini"), "[PictureDialog]\r\nSavePicMode=3\r\n");
    }
}

TEST_F(QuickSave, TextFileHoldsTheTextRoadsBytes) {
    Fill(Text);
    ASSERT_EQ(Save(temp_ / "t.txt"), QuickSaveResult::Written);
    EXPECT_EQ(ReadFileBytes(temp_ / "t.txt"), "a\r\nb\r\n");
    EXPECT_EQ(written_, temp_ / "t.txt");
}

// A picture's proposed name comes from its size, here 3x2. "Image（3×2）.gif" exists and "(2)" is a
// dangling link, so both names count as taken and "(3)" is chosen.
TEST_F(QuickSave, FolderTakesTheProposedNameAndNeverReplacesAFile) {
    const fs::path folder = temp_.Path() / "here";
    fs::create_directories(folder);
    // The remembered format names the extension; an existing file and a
    // dangling link both keep their names.
    Remember(4);
    WriteFileBytes(folder / "Image（3×2）.gif", "keep");
    fs::create_symlink(folder / "nowhere", folder / "Image（3×2） (2).gif");
    Fill(APicture);
    ASSERT_EQ(Save(folder.string()), QuickSaveResult::Written);
    EXPECT_EQ(written_, (folder / "Image（3×2） (3).gif").string());
    EXPECT_EQ(ReadFileBytes(folder / "Image（3×2）.gif"), "keep");
    // Writing through the dangling link would have created "nowhere", so the link was not
    // followed.
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
    EXPECT_EQ(ReadFileBytes(written_).substr(0, 4), "GIF8");

    // A trailing slash names the same folder. No BMP of that name exists, so the plain name is
    // free.
    ASSERT_EQ(Save(folder.string() + "/", "bmp"), QuickSaveResult::Written);
    EXPECT_EQ(written_, (folder / "Image（3×2）.bmp").string());

    Fill(Text);
    ASSERT_EQ(Save(folder.string()), QuickSaveResult::Written);
    EXPECT_EQ(written_, (folder / "ClipboardText.txt").string());
    // The second text save finds ClipboardText.txt taken and numbers from "(2)".
    ASSERT_EQ(Save(folder.string()), QuickSaveResult::Written);
    EXPECT_EQ(written_, (folder / "ClipboardText (2).txt").string());
    EXPECT_EQ(ReadFileBytes(written_), "a\r\nb\r\n");

    Fill(Files);
    ASSERT_EQ(Save(folder.string()), QuickSaveResult::Written);
    EXPECT_EQ(written_, (folder / "CopyFiles.txt").string());
    EXPECT_EQ(ReadFileBytes(written_), "/a\r\n/b c\r\n");
}

TEST_F(QuickSave, ProposedNameIsTheSameUtf8InEveryLocale) {
    // The folder and the proposed name are the file system's UTF-8 bytes,
    // never converted as if they were in the locale's code page.
    Fill(APicture);
    const struct {
        const char* locale;
        std::string folderUtf8;
    } cases[] = {{"ja_JP.SJIS", "\xE5\x86\x99"},   // 写
                 {"en_US.ISO-8859-1", "\xC3\xA9"}, // é
                 {"ja_JP.UTF-8", "\xE5\x86\x99"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        test::ScopedLocale scoped(c.locale);
        if (!scoped.Usable())
            continue;
        const fs::path folder = temp_.Path() / c.folderUtf8;
        // Two locales use the folder 写. Clearing it keeps the earlier file from pushing the name
        // to "(2)".
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_EQ(Save(folder.string(), "png"), QuickSaveResult::Written);
        EXPECT_EQ(written_, (folder / "Image（3×2）.png").string());
        std::vector<std::string> names;
        // The name appears exactly once, and no other file, such as a partly written one, is left.
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"Image（3×2）.png"});
    }
}

TEST_F(QuickSave, OwnersBytesGoOutUnchangedWhereTheirFormatIsAsked) {
    Fill(APicture);
    const std::string png = "\x89PNG\r\n\x1a\n the owner's own bytes";
    // The owner offers these PNG bytes. Beyond the signature they are not a valid PNG, so only a
    // verbatim copy can reproduce them; any conversion would change them.
    backend_.Owner = OwnerPicture{"image/png", png};
    ASSERT_EQ(Save(temp_ / "a.png"), QuickSaveResult::Written);
    EXPECT_EQ(ReadFileBytes(temp_ / "a.png"), png);
    ASSERT_EQ(Save("-", "png"), QuickSaveResult::Written);
    EXPECT_EQ(standardOutput_, png);
    const fs::path folder = temp_.Path() / "shots";
    fs::create_directories(folder);
    ASSERT_EQ(Save(folder.string(), "png"), QuickSaveResult::Written);
    EXPECT_EQ(written_, (folder / "Image（3×2）.png").string());
    EXPECT_EQ(ReadFileBytes(written_), png);
    // Another format is a conversion by the program's own writers.
    ASSERT_EQ(Save(temp_ / "b.bmp"), QuickSaveResult::Written);
    EXPECT_EQ(ReadFileBytes(temp_ / "b.bmp").substr(0, 2), "BM");
    ASSERT_EQ(Save(temp_ / "c.jpg"), QuickSaveResult::Written);
    EXPECT_EQ(ReadFileBytes(temp_ / "c.jpg").substr(0, 3), "\xFF\xD8\xFF");
}

// Begin receives the picture size, which supplies the proposed name in a folder, and Take receives
// the bytes piece by piece. Finish returns the written path, or "-" for standard output. Until
// Finish nothing replaces the target or reaches standard output. Without Finish, nothing is left
// behind.
TEST_F(QuickSave, OwnersPictureAsItComesIsInPlaceOnlyOnceFinishedAndNothingIsLeftOtherwise) {
    const fs::path folder = temp_.Path() / "shots";
    fs::create_directories(folder);
    const fs::path old = temp_.Path() / "old.png";
    WriteFileBytes(old, "old bytes");
    const std::string pieces[] = {"\x89PNG\r\n", "\x1a\n the owner's", " own bytes"};
    const std::string whole = pieces[0] + pieces[1] + pieces[2];
    struct Case {
        const char* Name;
        std::string Output;
        bool NoClobber;
        bool Finished;
        // An empty value marks a case that either never calls Finish or where Finish throws.
        std::string Written; // what Finish gives; empty where it throws
    } cases[] = {
        {"a new file", (temp_.Path() / "new.png").string(), false, true,
         (temp_.Path() / "new.png").string()},
        {"a file replaced", old.string(), false, true, old.string()},
        {"a folder", folder.string(), false, true, (folder / "Image（3×2）.png").string()},
        {"standard output", "-", false, true, "-"},
        {"abandoned: a new file", (temp_.Path() / "gone.png").string(), false, false, ""},
        {"abandoned: a folder", folder.string(), false, false, ""},
        {"abandoned: standard output", "-", false, false, ""},
        {"refused by no-clobber", old.string(), true, true, ""},
        {"a missing folder", (temp_.Path() / "missing/x.png").string(), false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        WriteFileBytes(old, "old bytes");
        standardOutput_.clear();
        QuickSaveRequest request;
        request.Output = c.Output;
        request.NoClobber = c.NoClobber;
        request.Format = "png";
        request.ProgramPath = temp_ / "sorvak";
        request.WriteStandardOutput = [this](std::string_view bytes) { standardOutput_ += bytes; };
        {
            OwnerPictureSave save(request);
            save.Begin(3, 2);
            for (const std::string& piece : pieces)
                save.Take(piece);
            // Nothing in place before the end: the old file as it was, no
            // bytes out.
            EXPECT_EQ(ReadFileBytes(old), "old bytes");
            EXPECT_EQ(standardOutput_, "");
            // Unfinished cases skip Finish entirely and leave the save to its destructor.
            if (c.Finished && !c.Written.empty()) {
                EXPECT_EQ(save.Finish(), c.Written);
                EXPECT_EQ(c.Written == "-" ? standardOutput_ : ReadFileBytes(c.Written), whole);
            } else if (c.Finished) {
                EXPECT_THROW(save.Finish(), EFCreateError);
            }
        }
        std::vector<std::string> names;
        // Any extra entry fails the comparison below, such as a temporary file or a folder copy.
        // The expected entries are old.png, shots and the written file.
        for (const auto& entry : fs::recursive_directory_iterator(temp_.Path()))
            names.push_back(fs::relative(entry.path(), temp_.Path()).string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = {"old.png", "shots"};
        // Standard output adds no file. Replacing old.png adds no new name because old.png is
        // already listed.
        if (!c.Written.empty() && c.Written != "-" && c.Written != old.string())
            expected.push_back(fs::relative(c.Written, temp_.Path()).string());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected) << "nothing else is left";
        if (c.Written != old.string()) {
            EXPECT_EQ(ReadFileBytes(old), "old bytes");
        }
        if (c.Written != "-") {
            EXPECT_EQ(standardOutput_, "");
        }
        fs::remove(temp_.Path() / "new.png");
    }
}

TEST_F(QuickSave, NoClobberKeepsAnExistingFileAndWritesANewOne) {
    Fill(Text);
    const fs::path kept = temp_.Path() / "kept.txt";
    WriteFileBytes(kept, "old bytes");
    try {
        // Save is expected to throw here. Reaching the next line means the kept file was replaced
        // or the call returned without error.
        Save(kept.string(), {}, true);
        ADD_FAILURE() << "replaced";
    } catch (const EFCreateError& failure) {
        // The message carries the system's text for EEXIST.
        EXPECT_NE(std::string(failure.what()).find(std::strerror(EEXIST)), std::string::npos);
    }
    EXPECT_EQ(ReadFileBytes(kept), "old bytes");
    // The test never wrote sorvak.ini, so kept.txt is the only entry. No temporary file may remain
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp_.Path()), fs::directory_iterator()), 1);
    ASSERT_EQ(Save((temp_.Path() / "new.txt").string(), {}, true), QuickSaveResult::Written);
    EXPECT_EQ(ReadFileBytes(temp_.Path() / "new.txt"), "a\r\nb\r\n");
}

TEST_F(QuickSave, FailedWriteLeavesNoFile) {
    Fill(APicture);
    // The parent folder does not exist, so creating the file fails and an exception is thrown.
    EXPECT_ANY_THROW(Save(temp_ / "missing/shot.png"));
    // A failing standard output is a failure, not a success.
    TClipboard clipboard(backend_);
    QuickSaveRequest request;
    request.Output = "-";
    request.ProgramPath = temp_ / "sorvak";
    request.WriteStandardOutput = [](std::string_view) { throw std::runtime_error("closed"); };
    // The exception from the output callback reaches the caller unchanged instead of being turned
    // into a result.
    EXPECT_THROW(SaveWithoutDialog(clipboard, request), std::runtime_error);
    // A hung clipboard owner is a failure that leaves the folder empty.
    const fs::path folder = temp_.Path() / "hung";
    fs::create_directories(folder);
    Fill(Text);
    // A hung owner makes reading the text fail. The expected throw and the empty folder show that
    // no file was created before the read.
    backend_.OwnerHung = true;
    EXPECT_ANY_THROW(Save(folder.string()));
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST(QuickSaveFormats, EveryFormatTheCommandLineTakesHasAWriter) {
    // Each picture format name the command line accepts must map to a writer's filter index. The
    // lookup ignores case, "JPEG" and "jpg" share an index, and "txt" and an empty name have none.
    for (const std::string& name : cli::PictureFormatNames())
        EXPECT_TRUE(PictureFilterIndexOfName(name).has_value()) << name;
    EXPECT_EQ(PictureFilterIndexOfName("JPEG"), PictureFilterIndexOfName("jpg"));
    EXPECT_FALSE(PictureFilterIndexOfName("txt").has_value());
    EXPECT_FALSE(PictureFilterIndexOfName("").has_value());
}
