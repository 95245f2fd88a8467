/*
 * Implements the PicturePane interface on a PicturePanel that is created under the host widget and
 * stays hidden until ShowPanel. Every method except HideHints first checks the QPointer panel_. If
 * the window has already destroyed the panel, getters return empty rects, empty strings, false or
 * nullopt, and setters do nothing. Both the preview button and a double-click on the paint box run
 * OnPreviewClick, if it is set.
 */
#include "widgets/QtPicturePane.h"

#include "platform/qt/ShownTexts.h"
#include "widgets/PictureFile.h"
#include "widgets/PreviewForm.h"

#include <QLabel>
#include <QToolButton>
#include <QToolTip>

namespace sorvak::widgets {

namespace {

// Right and bottom are left plus width and top plus height, so a QRect at (10,20) sized 30x40
// gives {10,20,40,60}.
TRect ToRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect ToQRect(const TRect& r) {
    return {r.Left, r.Top, r.Width(), r.Height()};
}

} // namespace

QtPicturePane::QtPicturePane(QWidget* host) : panel_(new PicturePanel(host)) {
    panel_->hide();
    // The connections use panel_ as their context object, so they are dropped when the panel is
    // destroyed.
    auto click = [this] {
        if (OnPreviewClick)
            OnPreviewClick();
    };
    QObject::connect(panel_->PreviewButton(), &QToolButton::clicked, panel_, click);
    QObject::connect(panel_->PaintPanel()->Box(), &PaintBox::DoubleClicked, panel_, click);
}

QtPicturePane::~QtPicturePane() {
    // QPointer reads null once the window has deleted the panel, and deleting null does nothing,
    // so the panel is never freed twice.
    delete panel_.data();
}

TRect QtPicturePane::PanelBounds() const {
    return panel_ ? ToRect(panel_->geometry()) : TRect{};
}

void QtPicturePane::SetPanelBounds(const TRect& bounds) {
    if (!panel_)
        return;
    panel_->setGeometry(ToQRect(bounds));
    panel_->LayOut(); // a hidden widget hears of its new size only when shown
}

TRect QtPicturePane::PaintPanelBounds() const {
    return panel_ ? ToRect(panel_->PaintPanel()->geometry()) : TRect{};
}

TRect QtPicturePane::PreviewButtonBounds() const {
    return panel_ ? ToRect(panel_->PreviewButton()->geometry()) : TRect{};
}

void QtPicturePane::SetPreviewButtonBounds(const TRect& bounds) {
    if (panel_)
        panel_->PreviewButton()->setGeometry(ToQRect(bounds));
}

std::string QtPicturePane::LabelText() const {
    return panel_ ? panel_->PictureLabel()->text().toStdString() : std::string();
}

void QtPicturePane::SetLabelText(const std::string& text) {
    if (panel_)
        panel_->PictureLabel()->setText(platform::ShownText(text));
}

bool QtPicturePane::PreviewEnabled() const {
    return panel_ && panel_->PreviewButton()->isEnabled();
}

void QtPicturePane::SetPreviewEnabled(bool enabled) {
    if (panel_)
        panel_->PreviewButton()->setEnabled(enabled);
}

std::string QtPicturePane::PaintCaption() const {
    return panel_ ? panel_->PaintPanel()->Caption().toStdString() : std::string();
}

void QtPicturePane::SetPaintCaption(const std::string& text) {
    if (panel_)
        panel_->PaintPanel()->SetCaption(platform::ShownText(text));
}

std::optional<TPictureSize> QtPicturePane::LoadPicture(const FilePath& file,
                                                       TPictureFormat format) {
    if (!panel_)
        return std::nullopt;
    QImage picture;
    // An unreadable file leaves picture as a null image.
    if (const std::optional<QByteArray> bytes = ReadRegularFile(file))
        picture = DecodePicture(*bytes, format);
    // The box is set even when loading fails, so a failed load clears the old picture.
    panel_->PaintPanel()->Box()->SetPicture(picture);
    if (picture.isNull())
        return std::nullopt;
    return TPictureSize{picture.width(), picture.height()};
}

void QtPicturePane::ClearPicture() {
    if (panel_)
        panel_->PaintPanel()->Box()->SetPicture({});
}

void QtPicturePane::ShowPanel() {
    if (panel_)
        panel_->show();
}

void QtPicturePane::ShowPreview() {
    if (!panel_)
        return;
    // The form is modal over the panel's top-level window and is destroyed when exec returns.
    PreviewForm form(panel_->PaintPanel()->Box()->Picture(), panel_->window());
    form.exec();
}

void QtPicturePane::HideHints() {
    // Acts on the global tooltip, so it needs no panel.
    QToolTip::hideText();
}

} // namespace sorvak::widgets
