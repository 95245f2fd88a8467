/*
 * A dialog that shows the copied file paths in a memo, with buttons to copy them to the clipboard,
 * save them to a file or close. The constructor builds every widget with its Japanese source text
 * passed through Qt's translation under the "FileListWindow" context, then LayOut places them,
 * again on every resize. SetMemoText and MemoText pass the memo's text through memoText_'s Show
 * and Take. Copy and Save run inside Guarded, which hands any std::exception to the optional
 * ShowError service. Escape and Enter are swallowed, so only the Close button or the window frame
 * closes it.
 */
#include "widgets/FrText.h"

#include "base/CodePage.h"
#include "base/OutputFile.h"
#include "base/Paths.h"
#include "clipboard/Clipboard.h"
#include "settings/ExtIniFile.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>

namespace sorvak::widgets {

namespace {

constexpr int TopPanelHeight = 33;
constexpr int BottomPanelHeight = 41;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
// Anchored to the right edge: each button keeps its design distance from it.
constexpr int Button3Right = TTextForm::DesignWidth - 265;
constexpr int Button1Right = TTextForm::DesignWidth - 345;
constexpr int Button2Right = TTextForm::DesignWidth - 425;

QFont FormFont() {
    QFont font;
    // Where the named face is missing, the next proportional Japanese face.
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("VL PGothic")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    return font;
}

QPushButton* MakeButton(const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    // No default button: Enter must not press anything.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

TTextForm::TTextForm(TextFormServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)) {
    // Qt's translate returns the source text when no translation is loaded, so the Japanese
    // literals are shown as they are.
    setWindowTitle(QCoreApplication::translate("FileListWindow", "ファイルのコピー"));
    setFont(FormFont());
    setSizeGripEnabled(false);

    TopPanel = new QWidget(this);
    Label1 = new QLabel(QCoreApplication::translate(
                            "FileListWindow", "クリップボードにコピーされたファイルのパスです。"),
                        TopPanel);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(8, 8, 329, 25);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);
    // Placeholder text until SetMemoText replaces it.
    Memo1->setPlainText(QStringLiteral("Memo1"));

    Panel1 = new QWidget(this);
    Button3 = MakeButton(QCoreApplication::translate("FileListWindow", "コピー"), Panel1);
    Button1 = MakeButton(QCoreApplication::translate("FileListWindow", "保存"), Panel1);
    Button2 = MakeButton(QCoreApplication::translate("FileListWindow", "閉じる"), Panel1);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    // Tab moves from the memo to Copy, Save, then Close; the memo passes Tab on as focus change
    // instead of inserting it.
    setTabOrder(Memo1, Button3);
    setTabOrder(Button3, Button1);
    setTabOrder(Button1, Button2);

    TextSaveDialog1 = std::make_unique<TTextSaveDialog>(services_.Dialogs);
    TextSaveDialog1->ShowPlacesBar = true;
    TextSaveDialog1->Preview = true;

    // LayOut is called directly so the children are placed even before any resize event arrives.
    resize(DesignWidth, DesignHeight);
    LayOut();
}

TTextForm::~TTextForm() = default;

void TTextForm::SetMemoText(const std::string& text) {
    Memo1->setPlainText(memoText_.Show(text));
}

std::string TTextForm::MemoText() const {
    // The raw text keeps no-break spaces, which the plain text turns into
    // spaces; blocks are separated by the paragraph separator.
    QString text = Memo1->document()->toRawText();
    // Two lines "a" and "b" come out of the raw text as "a", U+2029, "b" and leave here as "a\nb".
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return memoText_.Take(text);
}

void TTextForm::ShowModal() {
    Memo1->setFocus();
    // exec blocks until the dialog closes.
    exec();
}

void TTextForm::showEvent(QShowEvent* event) {
    // The outer frame is centred; its size is known once the platform
    // window exists, which it does by now.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QSize frame = frameGeometry().size();
        // For a 1920-pixel-wide screen and a 600-pixel frame, the left edge lands at 660.
        move(area.left() + (area.width() - frame.width()) / 2,
             area.top() + (area.height() - frame.height()) / 2);
    }
    QDialog::showEvent(event);
}

void TTextForm::Button3Click() {
    Guarded([this] { services_.Clipboard->WriteText(MemoText()); });
}

void TTextForm::Button1Click() {
    Guarded([this] {
        // On cancel, nothing is written and the settings are left unchanged.
        if (!TextSaveDialog1->Execute())
            return;
        const std::string fileName = TextSaveDialog1->FileName();
        WriteWholeFile(FilePath::FromName(fileName), MemoText());
        // The folder is remembered only after the write has succeeded; a failed write throws past
        // this line into Guarded.
        services_.Settings->WriteStr(FileListSettingsSection, "InitialDir", FolderOf(fileName));
    });
}

void TTextForm::Button2Click() {
    reject();
}

// Exceptions not derived from std::exception are not caught here. When ShowError is unset, a
// failure is dropped silently.
void TTextForm::Guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        if (services_.ShowError)
            services_.ShowError(failure);
    }
}

void TTextForm::keyPressEvent(QKeyEvent* event) {
    // Neither a cancel nor a default button: Escape and Enter close nothing.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->ignore();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TTextForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOut();
}

void TTextForm::LayOut() {
    const int w = width();
    const int h = height();
    TopPanel->setGeometry(0, 0, w, TopPanelHeight);
    Panel1->setGeometry(0, h - BottomPanelHeight, w, BottomPanelHeight);
    // Clamped so the memo never gets a negative height when the window is shorter than the two
    // panels together, 74 pixels.
    Memo1->setGeometry(0, TopPanelHeight, w, std::max(0, h - TopPanelHeight - BottomPanelHeight));
    Button3->setGeometry(w - Button3Right, 8, ButtonWidth, ButtonHeight);
    Button1->setGeometry(w - Button1Right, 8, ButtonWidth, ButtonHeight);
    Button2->setGeometry(w - Button2Right, 8, ButtonWidth, ButtonHeight);
}

} // namespace sorvak::widgets
