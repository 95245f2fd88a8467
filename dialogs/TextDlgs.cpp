/*
 * Open and save dialogs for text files that follow the chosen filter's extension and can show a
 * text preview below the standard controls. TExtChangeOpenDialog keeps DefaultExt and the typed
 * name in step with the filter, and runs either the plain or the extended dialog call.
 * TEnhOpenDialog creates the preview pane on show and drops it on close. TTextOpenDialog adds a
 * check box and a preview control to that pane, and refreshes them on each selection change or
 * check click. PreviewProperty mirrors its value into the check box when one exists.
 */
#include "dialogs/TextDlgs.h"

#include "dialogs/PreviewFile.h"
#include "dialogs/SystemVersion.h"
#include "dialogs/TextDlgHelpers.h"
#include "formtext/FormPreview.h"

#include <stdexcept>

namespace sorvak {

TExtChangeOpenDialog::TExtChangeOpenDialog(FileDialogService* service) : TOpenDialog(service) {}

void TExtChangeOpenDialog::FollowFilterExtension() {
    std::string ext;
    // This acts only when AutoExtChange is set and the current filter entry yields an extension:
    // ".txt" becomes DefaultExt "txt", and an empty extension clears it.
    if (AutoExtChange && FilterExtension(Filter, FilterIndex(), ext, CodePage))
        DefaultExt = ext.empty() ? std::string() : ext.substr(1);
}

void TExtChangeOpenDialog::SetTextTemplate() {
    ChildTemplate = IsExplorerStyle() ? TextDialogTemplate : "";
}

int TExtChangeOpenDialog::RunOpenOrSave(bool save) {
    // Systems without the extended dialog use the plain calls; otherwise a service is required,
    // and PlacesBarWanted is set just before the run that reads it.
    if (!IsExtendedSystem())
        return RunDialog(
            [this, save](OpenFileNameRequest& r) { return save ? SaveCall(r) : OpenCall(r); });
    FileDialogService* service = Service();
    if (service == nullptr)
        throw std::logic_error("no file dialog service");
    PlacesBarWanted = ShowPlacesBar;
    // The lambda captures the service pointer rather than this, and each call works on
    // ExtendedCall's private copy of the request.
    return RunDialog([service, save](OpenFileNameRequest& r) {
        return save ? ExtendedSaveCall(*service, r) : ExtendedOpenCall(*service, r);
    });
}

bool TExtChangeOpenDialog::Execute() {
    FollowFilterExtension();
    return RunOpenOrSave(false) != 0;
}

void TExtChangeOpenDialog::DoTypeChange() {
    std::string ext;
    if (!AutoExtChange || !FilterExtension(Filter, FilterIndex(), ext, CodePage))
        return;
    if (window_ != nullptr) {
        // The whole field: a long typed path keeps its tail.
        const std::string typed = window_->FileNameText();
        // An empty field becomes "*" plus ext; a typed "report.md" under a ".txt" filter becomes
        // "report.txt".
        window_->SetFileNameText(typed.empty() ? "*" + ext
                                               : ReplaceExtension(typed, ext, CodePage));
    }
    // Serves the next run; the running dialog keeps the one it started with.
    DefaultExt = ext.empty() ? std::string() : ext.substr(1);
}

TEnhOpenDialog::~TEnhOpenDialog() = default;

bool TEnhOpenDialog::Execute() {
    SetTextTemplate();
    return TExtChangeOpenDialog::Execute();
}

void TEnhOpenDialog::DoShow() {
    if (window_ != nullptr) {
        if (DialogPanes* panes = window_->Panes())
            panel_ = panes->CreateTextPreviewPane();
        if (panel_) {
            TRect bounds = window_->ClientRect();
            const TRect standard = StandardArea();
            // The panel keeps the client's other edges, and its top is the standard area's height
            // less 10.
            bounds.Top = standard.Bottom - standard.Top - 10;
            panel_->SetPanelBounds(bounds);
        }
    }
    TExtChangeOpenDialog::DoShow();
}

void TEnhOpenDialog::DoClose() {
    // The pane is released before the base class handles the close.
    panel_.reset();
    TExtChangeOpenDialog::DoClose();
}

PreviewProperty& PreviewProperty::operator=(bool value) {
    // An unchanged value returns early, so no check box event is raised for it.
    if (value == value_)
        return *this;
    value_ = value;
    if (TextPreviewPane* pane = owner_.PreviewPanel(); pane != nullptr && pane->HasCheckBox())
        pane->SetChecked(value); // raises the click handler, which refreshes
    return *this;
}

TTextOpenDialog::TTextOpenDialog(FileDialogService* service) : TEnhOpenDialog(service) {}

void TTextOpenDialog::DoShow() {
    TEnhOpenDialog::DoShow();
    if (!panel_)
        return;
    panel_->CreateCheckBox({5, 2, 205, 27}, PreviewCheckCaption, Preview);
    // Attached only now, so the initial state loads nothing.
    panel_->OnCheckClick = [this] { PreviewCheckClick(); };
    const TRect p = panel_->PanelClientRect();
    // The preview fills the panel below the check box with 5-pixel side margins: a 400 by 200
    // panel gives 5,25 to 395,195, and a sizable dialog also leaves room for the size grip on the
    // right.
    TRect bounds{5, 25, 5 + p.Width() - 10, 25 + p.Height() - 30};
    if (Options.Contains(TOpenOption::ofEnableSizing))
        bounds.Right -= panel_->SizeGripWidth();
    panel_->CreatePreview(bounds, PreviewFontFace);
}

void TTextOpenDialog::DoClose() {
    if (panel_) {
        // The handler is removed first, so no refresh runs while the controls are torn down.
        panel_->OnCheckClick = nullptr;
        if (panel_->HasPreview())
            panel_->DestroyPreview();
        panel_->DestroyCheckBox();
    }
    TEnhOpenDialog::DoClose();
}

void TTextOpenDialog::DoSelectionChange() {
    TEnhOpenDialog::DoSelectionChange();
    RefreshPreview();
}

void TTextOpenDialog::PreviewCheckClick() {
    if (panel_ && panel_->HasCheckBox())
        Preview.value_ = panel_->Checked();
    RefreshPreview();
}

void TTextOpenDialog::RefreshPreview() {
    if (!panel_ || !panel_->HasPreview())
        return;
    // The preview is cleared first, so an unchecked box, a missing file or a folder leaves it
    // empty.
    panel_->ClearPreview();
    if (!panel_->HasCheckBox() || !panel_->Checked())
        return;
    const FilePath file = FilePath::FromName(FileName());
    // Only existing regular files are read, at most PreviewLimit bytes; exceptions from
    // PreviewOfFile pass to the caller.
    if (!PlainFileExists(file))
        return;
    const std::optional<std::string> text =
        PreviewOfFile(file, static_cast<std::size_t>(PreviewLimit), CodePage);
    if (text)
        panel_->SetPreviewText(*text);
}

bool TTextSaveDialog::Execute() {
    // FollowFilterExtension runs before the dialog, so DefaultExt matches the filter the dialog
    // opens with.
    FollowFilterExtension();
    SetTextTemplate();
    return RunOpenOrSave(true) != 0;
}

} // namespace sorvak
