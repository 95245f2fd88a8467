/*
 * Picture open and save dialogs add a preview pane beside the standard file dialog controls.
 * DoShow creates and places the pane, and each change of selection loads the chosen file into it
 * once. Closing the dialog hides the pane's hints. The pane lives in pane_ from DoShow until
 * RunPictureDialog returns, so its callers check it before use. PictureFormatOfName picks the
 * loader from the extension alone, and PreviewClientSize gives the size a preview window grows to.
 * The save dialog shares the template and pane handling and only swaps the open call for the save
 * call.
 */
#include "dialogs/SavePictureDialog.h"

#include "base/CodePage.h"
#include "base/FilePath.h"
#include "base/ShownText.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace sorvak {

namespace {

constexpr const char* NoPicture = SORVAK_TEXT("sorvak", "(なし)");
constexpr const char* NoPictureLabel = SORVAK_TEXT("sorvak", "画像:");

// Works byte by byte; the cast to unsigned char keeps negative char values of non-ASCII bytes out
// of tolower's undefined range.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A file that exists and is no folder. Only the name is looked at, so a
// FIFO or a device cannot make the dialog wait; the pane reads regular
// files alone.
bool IsCandidate(const FilePath& file) {
    // status follows links and reports failure through error instead of throwing; exists is
    // checked as well, so a missing name fails either way.
    std::error_code error;
    const auto status = std::filesystem::status(file.Bytes(), error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

} // namespace

std::optional<TPictureFormat> PictureFormatOfName(const std::string& fileName) {
    // Only a dot after the last slash starts an extension: for "a.b/c" the dot (1) lies before the
    // slash (3), so there is none, while "x/c.PNG" gives "png" and then Png.
    const std::size_t slash = fileName.find_last_of('/');
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::nullopt;
    const std::string extension = LowerAscii(fileName.substr(dot + 1));
    // The table is searched in order; both "jpeg" and "jpg" map to Jpeg, and any other extension
    // gives none, including the empty one after a trailing dot.
    static const std::pair<const char*, TPictureFormat> formats[] = {
        {"bmp", TPictureFormat::Bitmap},   {"ico", TPictureFormat::Icon},
        {"wmf", TPictureFormat::Metafile}, {"emf", TPictureFormat::EnhancedMetafile},
        {"jpeg", TPictureFormat::Jpeg},    {"jpg", TPictureFormat::Jpeg},
        {"png", TPictureFormat::Png},      {"gif", TPictureFormat::Gif},
    };
    for (const auto& [name, format] : formats)
        if (extension == name)
            return format;
    return std::nullopt;
}

TPictureSize PreviewClientSize(TPictureSize client, TPictureSize panelClient, TPictureSize picture,
                               TPictureSize monitor) {
    // A width of zero or less means nothing is loaded, so the client size stays. With client
    // 400x300, panel client 200x150, picture 640x480 and monitor 1920x1080, the result is
    // min(1440, 850) by min(810, 640), that is 850x640.
    if (picture.Width <= 0)
        return client;
    // The panel's border and its 5-pixel inner margin on each side.
    return {
        std::min(monitor.Width * 3 / 4, client.Width - panelClient.Width + picture.Width + 10),
        std::min(monitor.Height * 3 / 4, client.Height - panelClient.Height + picture.Height + 10)};
}

TOpenPictureDialog::TOpenPictureDialog(FileDialogService* service) : TOpenDialog(service) {
    // The text before the bar is the shown description, and the pattern after it lists the same
    // extensions PictureFormatOfName accepts.
    Filter = AnsiShownText(SORVAK_TEXT(
                 "sorvak", "すべての画像 (*.bmp;*.ico;*.wmf;*.emf;*.jpeg;*.jpg;*.png;*.gif)")) +
             "|*.bmp;*.ico;*.wmf;*.emf;*.jpeg;*.jpg;*.png;*.gif";
}

TOpenPictureDialog::~TOpenPictureDialog() = default;

void TOpenPictureDialog::SetPictureTemplate() {
    // Only explorer-style dialogs get the picture child template; other styles run without one.
    ChildTemplate = IsExplorerStyle() ? PictureDialogTemplate : "";
}

bool TOpenPictureDialog::RunPictureDialog(const DialogCall& call) {
    // The pane's controls live in the dialog window and must not outlive it.
    struct ReleasePane {
        std::unique_ptr<PicturePane>& pane;
        ~ReleasePane() { pane.reset(); }
    } release{pane_};
    // The guard resets pane_ whether RunDialog returns or throws; any nonzero result counts as
    // success.
    return RunDialog(call) != 0;
}

bool TOpenPictureDialog::Execute() {
    SetPictureTemplate();
    return RunPictureDialog([this](OpenFileNameRequest& r) { return OpenCall(r); });
}

void TOpenPictureDialog::DoShow() {
    // A pane left from an earlier show is dropped first, and pane_ stays empty when there is no
    // window or the window offers no panes.
    pane_.reset();
    if (window_ != nullptr)
        if (DialogPanes* panes = window_->Panes())
            pane_ = panes->CreatePicturePane();
    if (pane_) {
        const TRect client = window_->ClientRect();
        const TRect standard = StandardArea();
        // The pane spans from the right edge of the standard controls to the client's right edge,
        // starting 4 pixels below the client's top.
        pane_->SetPanelBounds({standard.Right, client.Top + 4, client.Right, client.Bottom});
        const TRect paint = pane_->PaintPanelBounds();
        TRect button = pane_->PreviewButtonBounds();
        const int width = button.Width();
        // The button keeps its width and ends 2 pixels inside the paint area: with width 75 and
        // paint right 200, it spans 123 to 198.
        button.Right = paint.Right - 2;
        button.Left = button.Right - width;
        pane_->SetPreviewButtonBounds(button);
        pane_->ClearPicture();
        pane_->SetPaintCaption(NoPicture);
        pane_->OnPreviewClick = [this] { PreviewClick(); };
        pane_->ShowPanel();
    }
    // Clearing the last name makes the first selection change load its file even when the name
    // matches one from an earlier run.
    lastPreviewed_.clear();
    TOpenDialog::DoShow();
}

void TOpenPictureDialog::ShowPicture(const std::string& fileName) {
    std::optional<TPictureSize> size;
    const FilePath file = FilePath::FromName(fileName);
    // Only an existing non-folder with a known extension reaches LoadPicture; any other file, or
    // any std::exception from loading, leaves size empty and shows the no-picture state.
    if (IsCandidate(file))
        if (const std::optional<TPictureFormat> format = PictureFormatOfName(fileName)) {
            try {
                size = pane_->LoadPicture(file, *format);
            } catch (const std::exception&) {
                size.reset(); // a picture that cannot be loaded is no picture
            }
        }
    if (size) {
        // A loaded 640 by 480 picture shows the label " (640x480)", enables the preview button and
        // clears the caption.
        pane_->SetLabelText(" (" + std::to_string(size->Width) + "x" +
                            std::to_string(size->Height) + ")");
        pane_->SetPreviewEnabled(true);
        pane_->SetPaintCaption("");
    } else {
        pane_->SetLabelText(NoPictureLabel);
        pane_->SetPreviewEnabled(false);
        pane_->ClearPicture();
        pane_->SetPaintCaption(NoPicture);
    }
}

void TOpenPictureDialog::DoSelectionChange() {
    const std::string name = FileName();
    // Repeated notices for the same name do not reload the picture; lastPreviewed_ is updated even
    // when there is no pane.
    if (name != lastPreviewed_) {
        lastPreviewed_ = name;
        if (pane_)
            ShowPicture(name);
    }
    TOpenDialog::DoSelectionChange();
}

void TOpenPictureDialog::PreviewClick() {
    if (pane_)
        pane_->ShowPreview();
}

void TOpenPictureDialog::DoClose() {
    // The base close runs first, and the hints are hidden while pane_ still exists.
    TOpenDialog::DoClose();
    if (pane_)
        pane_->HideHints();
}

// The same as the open dialog's Execute, using the save call.
bool TSavePictureDialog::Execute() {
    SetPictureTemplate();
    return RunPictureDialog([this](OpenFileNameRequest& r) { return SaveCall(r); });
}

} // namespace sorvak
