/*
 * Builds the common controls a windows-style program expects (edit, rich edit, report list,
 * toolbar, rebar and status bar) out of Qt widgets, so window-style calls can drive them. Each
 * creator makes a widget, sets it up from the style bits and passes it to Register, which stores a
 * class name, style, id and window procedure for it; the widget pointer itself serves as the
 * handle. Later calls look up that record and check the class name before they cast the handle
 * back to the widget type. What a control has to say travels back to its parent as WM_COMMAND or
 * WM_NOTIFY through NotifyParent. Edit controls report only the events that the mask stored on
 * them allows, and rich edits keep their colours in each line's layout, with an optional
 * line-number margin beside the text.
 */
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

#include "platform/Controls.h"
#include "platform/WindowInternal.h"

namespace {

// Sends synchronously and returns the parent's answer. A control with no parent gets 0, which the
// edit event filter reads as "do not swallow the event".
LRESULT NotifyParent(HWND hCtrl, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    HWND hParent = GetParent(hCtrl);
    return hParent ? SendMessage(hParent, nMsg, wParam, lParam) : 0;
}

// Gives 0 for a handle with no registered record, so notifications from such a widget carry id 0.
int ControlId(HWND hCtrl)
{
    WindowInfo* pInfo = FindWindowInfo(hCtrl);
    return pInfo ? pInfo->nId : 0;
}

// Reparents the widget before its record is stored and returns the widget pointer as the handle,
// which is why the rest of the file calls widget methods on HWND values. ToolbarOf, ListOf, RichOf
// and StatusPart check the class name stored here before they cast.
HWND Register(QWidget* pWidget, const char* pClass, UINT nStyle, int nId, WNDPROC pfnProc, HWND hParent)
{
    pWidget->setParent(hParent);
    WindowInfo info;
    info.pfnProc = pfnProc;
    info.pOuter = pWidget;
    info.sClass = pClass;
    info.nStyle = nStyle;
    info.nId = nId;
    RegisterHandle(pWidget, info);
    return pWidget;
}

// ---- toolbar ---------------------------------------------------------------

class ToolbarWidget : public QToolBar {
public:
    // The bitmap strip, cut into tiles dxBitmap wide at creation; buttons pick a tile by their
    // iBitmap.
    std::vector<QImage> m_vImages;
    // Every TBBUTTON as it was passed, separators included. addSeparator also adds an action, so
    // an index here and an index into the bar's actions() name the same entry.
    std::vector<TBBUTTON> m_vButtons;
};

// Null unless the handle was registered as "ToolbarWindow32"; that check is what makes the
// static_cast valid.
ToolbarWidget* ToolbarOf(HWND hWnd)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    return pInfo && pInfo->sClass == "ToolbarWindow32" ? static_cast<ToolbarWidget*>(hWnd) : nullptr;
}

// ---- rebar and status bar --------------------------------------------------

// Forwards what its children report to its own parent.
LRESULT RebarProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    switch (nMsg) {
    // Stretches across the full width at the top of the parent, as tall as its size hint.
    case WM_SIZE: {
        QWidget* pParent = hWnd->parentWidget();
        if (pParent) hWnd->setGeometry(0, 0, pParent->width(), hWnd->sizeHint().height());
        return 0;
    }
    // Toolbar clicks and other children's reports reach the window that holds the rebar.
    case WM_COMMAND:
    case WM_NOTIFY: return NotifyParent(hWnd, nMsg, wParam, lParam);
    default: return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// Docks at the bottom of the parent: y is the parent's height minus the hint's height, e.g. a
// 600-pixel parent and a 22-pixel hint put it at y 578, full width.
LRESULT StatusBarProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    if (nMsg != WM_SIZE) return DefWindowProc(hWnd, nMsg, wParam, lParam);
    QWidget* pParent = hWnd->parentWidget();
    int nHeight = hWnd->sizeHint().height();
    if (pParent) hWnd->setGeometry(0, pParent->height() - nHeight, pParent->width(), nHeight);
    return 0;
}

// Finds the part by the object names part0 to part2 that CreateStatusWindow sets. A part outside 0
// to 2, or a handle not registered as a status bar, gives null. The default of 0 lets
// SetWindowText reach the first part.
QLabel* StatusPart(HWND hStatus, int nPart = 0)
{
    WindowInfo* pInfo = FindWindowInfo(hStatus);
    if (!pInfo || pInfo->sClass != "msctls_statusbar32" || nPart < 0 || nPart > 2) return nullptr;
    return hStatus->findChild<QLabel*>(QString("part%1").arg(nPart));
}

// ---- report list -----------------------------------------------------------

QTableWidget* ListOf(HWND hWnd)
{
    // Null unless the handle was registered as "SysListView32", which makes the cast valid.
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    return pInfo && pInfo->sClass == "SysListView32" ? static_cast<QTableWidget*>(hWnd) : nullptr;
}

// Without a border the columns can fill the client width exactly.
QTableWidget* CreateReportList(UINT nStyle)
{
    // Starts with no rows and no columns; ListView_InsertColumn and ListView_InsertItem add them.
    auto* pList = new QTableWidget(0, 0);
    // A double-click becomes an NM_DBLCLK notification with row and column. The struct lives on
    // the stack, and that is enough because the parent is sent it synchronously.
    QObject::connect(pList, &QTableWidget::cellDoubleClicked, [pList](int nRow, int nColumn) {
        NMITEMACTIVATE item;
        item.hdr = {pList, static_cast<UINT>(ControlId(pList)), NM_DBLCLK};
        item.iItem = nRow;
        item.iSubItem = nColumn;
        NotifyParent(pList, WM_NOTIFY, ControlId(pList), reinterpret_cast<LPARAM>(&item));
    });
    if (!(nStyle & WS_BORDER)) pList->setFrameShape(QFrame::NoFrame);
    pList->verticalHeader()->hide();
    pList->setShowGrid(false);
    // One cell selected at a time by default; ListView_SetExtendedListViewStyle can switch the
    // selection to whole rows. Cells are never edited in place.
    pList->setSelectionMode(QAbstractItemView::SingleSelection);
    pList->setSelectionBehavior(QAbstractItemView::SelectItems);
    pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Columns keep the widths that ListView_InsertColumn and ListView_SetColumnWidth give them;
    // the last one does not grow to fill the list.
    pList->horizontalHeader()->setStretchLastSection(false);
    return pList;
}

// ---- edit and rich text ----------------------------------------------------

class RichEditWidget;

// The line numbers along a rich-text control's left edge, drawn by the control.
class LineNumberMargin : public QWidget {
public:
    // Made a Qt child of the edit, so it is drawn over the edit's frame area and deleted with it.
    explicit LineNumberMargin(RichEditWidget* pEdit);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    // The owning edit, which is also the margin's Qt parent, so it outlives the margin.
    RichEditWidget* m_pEdit;
};

class RichEditWidget : public QTextEdit {
public:
    // RichEdit_SetColor sets this while it marks blocks dirty, so the contentsChange handler in
    // CreateRichEdit sends no EN_CHANGE.
    bool m_bFormatting = false;  // colouring is no edit and reports no change

    // The left margin comes on top of the number width; both are applied as viewport margins.
    void SetMargins(int nLeft, int nRight)
    {
        m_nLeft = nLeft;
        m_nRight = nRight;
        LayOutMargins();
    }

    // Does nothing when the margin is already in the requested state; otherwise creates or deletes
    // it, then lays out again so the text moves by the number width.
    void ShowLineNumbers(bool bShow)
    {
        if (bShow == (m_pNumbers != nullptr)) return;
        if (bShow) {
            m_pNumbers = new LineNumberMargin(this);
            m_pNumbers->setObjectName("lineNumbers");
            m_pNumbers->show();
        } else {
            delete m_pNumbers;
            m_pNumbers = nullptr;
        }
        LayOutMargins();
    }

    // As wide as the number of the last line needs, two digits at least.
    int NumbersWidth() const
    {
        if (!m_pNumbers) return 0;
        // Digit count of the line count, at least 2: 5 lines give 2 digits, 1234 lines give 4. If
        // '9' is 7 pixels wide, 3 digits give 21 + 2×4 = 29 pixels.
        const int nDigits = std::max(2, static_cast<int>(QString::number(document()->blockCount()).size()));
        return QFontMetrics(document()->defaultFont()).horizontalAdvance(QLatin1Char('9')) * nDigits + 2 * kNumberPad;
    }

    // Called from the margin's paintEvent. rcDirty is in margin coordinates, which share the
    // viewport's vertical origin because the margin starts at contentsRect's top and the viewport
    // has no top margin.
    void PaintNumbers(QPainter& painter, const QRect& rcDirty)
    {
        painter.fillRect(rcDirty, QColor(0xF0, 0xF0, 0xF0));
        painter.setPen(QColor(0x80, 0x80, 0x80));
        painter.setFont(document()->defaultFont());
        // Block rectangles are in document coordinates; subtracting the scroll value maps them to
        // what is visible.
        const int nScroll = verticalScrollBar()->value();
        // Right-aligned, kNumberPad short of the margin's right edge; the other pad counted in
        // NumbersWidth stays free on the left.
        const int nWidth = m_pNumbers->width() - kNumberPad;
        const int nLineHeight = QFontMetrics(document()->defaultFont()).height();
        QAbstractTextDocumentLayout* pLayout = document()->documentLayout();
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
            const QRectF rc = pLayout->blockBoundingRect(block).translated(0, -nScroll);
            // Blocks come top to bottom, so the first one below the dirty area ends the loop and
            // those above it are skipped.
            if (rc.top() > rcDirty.bottom()) break;
            if (rc.bottom() < rcDirty.top()) continue;
            // One font line per block, drawn at the block's top. That fits a control created with
            // NoWrap, where a block is one line. Block numbers start at 0 and are shown from 1.
            painter.drawText(QRect(0, static_cast<int>(rc.top()), nWidth, nLineHeight), Qt::AlignRight | Qt::AlignVCenter,
                             QString::number(block.blockNumber() + 1));
        }
    }

    // The numbers follow the text: its lines, their count and the scrolling.
    void Follow()
    {
        connect(document(), &QTextDocument::blockCountChanged, this, [this] { LayOutMargins(); });
        connect(document(), &QTextDocument::contentsChanged, this, [this] { UpdateNumbers(); });
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this] { UpdateNumbers(); });
    }

protected:
    // The contents rectangle changes with the size, so the margin's height has to follow.
    void resizeEvent(QResizeEvent* pEvent) override
    {
        QTextEdit::resizeEvent(pEvent);
        LayOutMargins();
    }

    // A new font changes both the digit width and the line height used for the margin.
    void changeEvent(QEvent* pEvent) override
    {
        QTextEdit::changeEvent(pEvent);
        if (pEvent->type() == QEvent::FontChange) LayOutMargins();
    }

private:
    // Space in pixels on each side of the numbers.
    static constexpr int kNumberPad = 4;
    int m_nLeft = 0;
    int m_nRight = 0;
    LineNumberMargin* m_pNumbers = nullptr;

    // The viewport's left margin is the caller's left plus the number width: left 5 with 29-pixel
    // numbers starts the text at 34. The margin widget covers the first 29, leaving the 5 as a gap
    // before the text.
    void LayOutMargins()
    {
        const int nNumbers = NumbersWidth();
        setViewportMargins(m_nLeft + nNumbers, 0, m_nRight, 0);
        if (!m_pNumbers) return;
        const QRect rc = contentsRect();
        m_pNumbers->setGeometry(rc.left(), rc.top(), nNumbers, rc.height());
        m_pNumbers->update();
    }

    // Repaints only; the width stays as it is until the block count changes.
    void UpdateNumbers()
    {
        if (m_pNumbers) m_pNumbers->update();
    }
};

LineNumberMargin::LineNumberMargin(RichEditWidget* pEdit) : QWidget(pEdit), m_pEdit(pEdit) {}

// Hands drawing to the edit, which knows the document and the scroll position.
void LineNumberMargin::paintEvent(QPaintEvent* pEvent)
{
    QPainter painter(this);
    m_pEdit->PaintNumbers(painter, pEvent->rect());
}

// Null unless the handle was registered as "RICHEDIT".
RichEditWidget* RichOf(HWND hWnd)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    return pInfo && pInfo->sClass == "RICHEDIT" ? static_cast<RichEditWidget*>(hWnd) : nullptr;
}

// Both edit classes take an event mask; nothing else does.
bool IsEditControl(HWND hWnd)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    return pInfo && (pInfo->sClass == "EDIT" || pInfo->sClass == "RICHEDIT");
}

// The events an edit control reports to its parent, kept on the control.
const char kEventMask[] = "corvaneEventMask";

UINT EventMaskOf(const QWidget* pEdit)
{
    return pEdit->property(kEventMask).toUInt();
}

// Reports an edit control's key presses and mouse presses to its parent; a
// non-zero answer swallows the event. Keys arrive at the control, mouse
// presses at its viewport when it scrolls; a press the viewport leaves
// unaccepted goes on to the control and must not be reported twice, or the
// parent's context menu opens again after the first one closes.
class EditEventFilter : public QObject {
public:
    // Qt-parented to the edit, so it is destroyed with it; FilterEvents keeps no pointer to it.
    EditEventFilter(QWidget* pEdit, QWidget* pMouseTarget) : QObject(pEdit), m_pEdit(pEdit), m_pMouseTarget(pMouseTarget)
    {
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        // Only presses are looked at: the control may be half destroyed when
        // its children's other events pass through here.
        if (pEvent->type() != QEvent::KeyPress && pEvent->type() != QEvent::MouseButtonPress) return false;
        // Read on every press, so a new mask takes effect at once.
        const UINT nMask = EventMaskOf(m_pEdit);
        MSGFILTER filter;
        // Keys count only when they arrive at the edit itself, not at its viewport.
        if (pEvent->type() == QEvent::KeyPress && pWatched == m_pEdit && (nMask & ENM_KEYEVENTS)) {
            auto* pKey = static_cast<QKeyEvent*>(pEvent);
            NoteInputModifiers(pKey->modifiers());
            filter.msg = WM_KEYDOWN;
            filter.wParam = VirtualKeyOf(pKey->key());
        } else if (pEvent->type() == QEvent::MouseButtonPress && pWatched == m_pMouseTarget &&
                   (nMask & ENM_MOUSEEVENTS)) {
            auto* pMouse = static_cast<QMouseEvent*>(pEvent);
            // Any button other than the right one is reported as the left.
            filter.msg = pMouse->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
            // Coordinates are those of the mouse target, which for scrolling controls is the
            // viewport.
            QPoint pt = pMouse->position().toPoint();
            filter.lParam = MAKELPARAM(pt.x(), pt.y());
        } else {
            return false;
        }
        // A non-zero answer makes the filter return true, and Qt then delivers the event no
        // further.
        filter.nmhdr = {m_pEdit, static_cast<UINT>(ControlId(m_pEdit)), EN_MSGFILTER};
        return NotifyParent(m_pEdit, WM_NOTIFY, ControlId(m_pEdit), reinterpret_cast<LPARAM>(&filter)) != 0;
    }

private:
    QWidget* m_pEdit;
    QWidget* m_pMouseTarget;
};

// Installed on the mouse target only when it differs from the edit, so a single-line edit is not
// filtered twice.
void FilterEvents(QWidget* pEdit, QWidget* pMouseTarget)
{
    auto* pFilter = new EditEventFilter(pEdit, pMouseTarget);
    pEdit->installEventFilter(pFilter);
    if (pMouseTarget != pEdit) pMouseTarget->installEventFilter(pFilter);
}

// QTextEdit and QPlainTextEdit share these method names, so one generic lambda serves both;
// QLineEdit clears a selection with del(). Any other widget is left alone.
void Clipboard(QWidget* pEdit, UINT nMsg)
{
    auto act = [nMsg](auto* p) {
        if (nMsg == WM_CUT) p->cut();
        if (nMsg == WM_COPY) p->copy();
        if (nMsg == WM_PASTE) p->paste();
        // textCursor returns a copy, but it edits the same document, so the selection is removed
        // from the control's text.
        if (nMsg == WM_CLEAR) p->textCursor().removeSelectedText();
    };
    if (auto* pRich = qobject_cast<QTextEdit*>(pEdit)) act(pRich);
    if (auto* pPlain = qobject_cast<QPlainTextEdit*>(pEdit)) act(pPlain);
    if (auto* pLine = qobject_cast<QLineEdit*>(pEdit)) {
        if (nMsg == WM_CUT) pLine->cut();
        if (nMsg == WM_COPY) pLine->copy();
        if (nMsg == WM_PASTE) pLine->paste();
        if (nMsg == WM_CLEAR) pLine->del();
    }
}

// Undo, redo and the questions whether they can: the control's own history.
LRESULT History(QWidget* pEdit, UINT nMsg)
{
    auto act = [nMsg](auto* p, QTextDocument* pDoc) -> LRESULT {
        if (nMsg == EM_UNDO) p->undo();
        if (nMsg == EM_REDO) p->redo();
        if (nMsg == EM_CANUNDO) return pDoc->isUndoAvailable();
        if (nMsg == EM_CANREDO) return pDoc->isRedoAvailable();
        return TRUE;
    };
    if (auto* pRich = qobject_cast<QTextEdit*>(pEdit)) return act(pRich, pRich->document());
    if (auto* pPlain = qobject_cast<QPlainTextEdit*>(pEdit)) return act(pPlain, pPlain->document());
    if (auto* pLine = qobject_cast<QLineEdit*>(pEdit)) {
        if (nMsg == EM_UNDO) pLine->undo();
        if (nMsg == EM_REDO) pLine->redo();
        if (nMsg == EM_CANUNDO) return pLine->isUndoAvailable();
        if (nMsg == EM_CANREDO) return pLine->isRedoAvailable();
        return TRUE;
    }
    return FALSE;
}

// From nStart to nEnd of a text control's document, -1 meaning its end.
QTextCursor RangeCursor(QTextDocument* pDoc, int nStart, int nEnd)
{
    QTextCursor cursor(pDoc);
    int nLast = pDoc->characterCount() - 1;
    nStart = std::max(0, std::min(nStart, nLast));
    nEnd = nEnd < 0 ? nLast : std::min(nEnd, nLast);
    cursor.setPosition(nStart);
    cursor.setPosition(std::max(nStart, nEnd), QTextCursor::KeepAnchor);
    return cursor;
}

// For a line edit both ends are clamped to the text: "hello" with (2, -1) selects 3 characters
// from position 2.
void Select(QWidget* pEdit, int nStart, int nEnd)
{
    if (auto* pRich = qobject_cast<QTextEdit*>(pEdit)) pRich->setTextCursor(RangeCursor(pRich->document(), nStart, nEnd));
    if (auto* pPlain = qobject_cast<QPlainTextEdit*>(pEdit))
        pPlain->setTextCursor(RangeCursor(pPlain->document(), nStart, nEnd));
    if (auto* pLine = qobject_cast<QLineEdit*>(pEdit)) {
        const int nLength = static_cast<int>(pLine->text().size());
        const int nFrom = std::clamp(nStart, 0, nLength), nTo = nEnd < 0 ? nLength : std::clamp(nEnd, 0, nLength);
        pLine->setSelection(nFrom, nTo - nFrom);
    }
}

// Shared by EDIT and RICHEDIT controls. EM_SETSEL takes the start in wParam and the end in lParam.
LRESULT EditProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    switch (nMsg) {
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
    case WM_CLEAR: Clipboard(hWnd, nMsg); return 0;
    case EM_UNDO:
    case EM_REDO:
    case EM_CANUNDO:
    case EM_CANREDO: return History(hWnd, nMsg);
    case EM_SETSEL: Select(hWnd, static_cast<int>(wParam), static_cast<int>(lParam)); return 0;
    // Only the two multi-line kinds are scrolled; a single-line edit is not touched.
    case EM_SCROLLCARET:
        if (auto* pRich = qobject_cast<QTextEdit*>(hWnd)) pRich->ensureCursorVisible();
        if (auto* pPlain = qobject_cast<QPlainTextEdit*>(hWnd)) pPlain->ensureCursorVisible();
        return 0;
    default: return DefWindowProc(hWnd, nMsg, wParam, lParam);
    }
}

// Id in the low word, EN_CHANGE in the high word, the control's handle as lParam.
void ReportChange(HWND hEdit)
{
    NotifyParent(hEdit, WM_COMMAND, MAKEWPARAM(ControlId(hEdit), EN_CHANGE), reinterpret_cast<LPARAM>(hEdit));
}

// selectionStart and selectionEnd are ordered whatever way the selection was made, so chrg never
// runs backwards.
void ReportSelection(RichEditWidget* pRich)
{
    const QTextCursor cursor = pRich->textCursor();
    SELCHANGE change;
    change.nmhdr = {pRich, static_cast<UINT>(ControlId(pRich)), EN_SELCHANGE};
    change.chrg = {cursor.selectionStart(), cursor.selectionEnd()};
    NotifyParent(pRich, WM_NOTIFY, ControlId(pRich), reinterpret_cast<LPARAM>(&change));
}

// ES_MULTILINE gives an unwrapped QPlainTextEdit whose scroll bars appear only with WS_VSCROLL or
// WS_HSCROLL, its mouse presses filtered on the viewport; anything else gives a QLineEdit.
HWND CreateEdit(const QString& sText, UINT nStyle, HWND hParent, int nId)
{
    QWidget* pEdit;
    if (nStyle & ES_MULTILINE) {
        auto* pPlain = new QPlainTextEdit(sText);
        pPlain->setLineWrapMode(QPlainTextEdit::NoWrap);
        pPlain->setVerticalScrollBarPolicy((nStyle & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        pPlain->setHorizontalScrollBarPolicy((nStyle & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // Every text change is reported, including SetWindowText's, and no mask is checked.
        QObject::connect(pPlain, &QPlainTextEdit::textChanged, [pPlain] { ReportChange(pPlain); });
        FilterEvents(pPlain, pPlain->viewport());
        pEdit = pPlain;
    } else {
        auto* pLine = new QLineEdit(sText);
        // WS_BORDER draws the frame and ES_READONLY locks the text.
        pLine->setFrame(nStyle & WS_BORDER);
        pLine->setReadOnly(nStyle & ES_READONLY);
        if (nStyle & ES_RIGHT) pLine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Accepts digits only, empty text included; the validator is owned by the line edit.
        if (nStyle & ES_NUMBER) pLine->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), pLine));
        // textEdited fires for the user's edits only, so SetWindowText on a single-line edit sends
        // no EN_CHANGE.
        QObject::connect(pLine, &QLineEdit::textEdited, [pLine] { ReportChange(pLine); });
        FilterEvents(pLine, pLine);
        pEdit = pLine;
    }
    return Register(pEdit, "EDIT", nStyle, nId, EditProc, hParent);
}

HWND CreateRichEdit(const QString& sText, UINT nStyle, HWND hParent, int nId)
{
    auto* pRich = new RichEditWidget;
    // The parent offers its own menu on the mouse press it is told of.
    pRich->setContextMenuPolicy(Qt::PreventContextMenu);
    // Pasted text arrives without formatting, so colours come only from RichEdit_SetColor.
    pRich->setAcceptRichText(false);
    pRich->setLineWrapMode(QTextEdit::NoWrap);
    pRich->setPlainText(sText);
    pRich->setVerticalScrollBarPolicy((nStyle & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    pRich->setHorizontalScrollBarPolicy((nStyle & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Reports only when the mask holds ENM_CHANGE, characters were really added or removed, and no
    // colouring is in progress.
    QObject::connect(pRich->document(), &QTextDocument::contentsChange, [pRich](int, int nRemoved, int nAdded) {
        if (!pRich->m_bFormatting && (nRemoved || nAdded) && (EventMaskOf(pRich) & ENM_CHANGE)) ReportChange(pRich);
    });
    // Every cursor move, typing included, is reported when the mask holds ENM_SELCHANGE.
    QObject::connect(pRich, &QTextEdit::cursorPositionChanged, [pRich] {
        if (EventMaskOf(pRich) & ENM_SELCHANGE) ReportSelection(pRich);
    });
    pRich->Follow();
    FilterEvents(pRich, pRich->viewport());
    return Register(pRich, "RICHEDIT", nStyle, nId, EditProc, hParent);
}

// Any Unicode letter or digit, or an underscore.
bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == '_';
}

}  // namespace

// A null or unknown class name gives null; null text counts as empty. The extended-style argument
// is ignored.
HWND CreateControl(const char* pClassName, const char* pText, UINT nStyle, UINT, HWND hParent, int nId)
{
    std::string sClass(pClassName ? pClassName : "");
    QString sText = QString::fromUtf8(pText ? pText : "");
    if (sClass == "EDIT") return CreateEdit(sText, nStyle, hParent, nId);
    if (sClass == "RICHEDIT") return CreateRichEdit(sText, nStyle, hParent, nId);
    if (sClass == "SysListView32") return Register(CreateReportList(nStyle), "SysListView32", nStyle, nId, ControlProc, hParent);
    if (sClass == "ReBarWindow32") {
        // A frame with a horizontal layout that ends in a stretch; Rebar_InsertBand puts bands
        // before the stretch so they pack to the left.
        auto* pRebar = new QFrame;
        pRebar->setFrameShape(QFrame::StyledPanel);
        // The frame does not erase behind its children; the bar paints its own ground.
        pRebar->setAutoFillBackground(true);
        auto* pLayout = new QHBoxLayout(pRebar);
        pLayout->setContentsMargins(2, 2, 2, 2);
        pLayout->addStretch(1);
        return Register(pRebar, "ReBarWindow32", nStyle, nId, RebarProc, hParent);
    }
    return nullptr;
}

// ---- window texts ----------------------------------------------------------

BOOL SetWindowText(HWND hWnd, const char* pText)
{
    // Unregistered handles give FALSE. Each widget kind gets its own setter, a QTextEdit subclass
    // such as the rich edit included. A status bar's text goes to its first part, and any other
    // widget gets its window title set.
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    if (!pInfo) return FALSE;
    QString sText = QString::fromUtf8(pText ? pText : "");
    if (auto* pLine = qobject_cast<QLineEdit*>(hWnd)) pLine->setText(sText);
    else if (auto* pPlain = qobject_cast<QPlainTextEdit*>(hWnd)) pPlain->setPlainText(sText);
    else if (auto* pRich = qobject_cast<QTextEdit*>(hWnd)) pRich->setPlainText(sText);
    else if (auto* pLabel = qobject_cast<QLabel*>(hWnd)) pLabel->setText(sText);
    else if (auto* pButton = qobject_cast<QPushButton*>(hWnd)) pButton->setText(sText);
    else if (auto* pGroup = qobject_cast<QGroupBox*>(hWnd)) pGroup->setTitle(sText);
    else if (QLabel* pPart = StatusPart(hWnd)) pPart->setText(sText);
    else pInfo->pOuter->setWindowTitle(sText);
    return TRUE;
}

// UTF-8 text read the same way SetWindowText writes it; an unregistered handle gives an empty
// string.
std::string GetWindowTextString(HWND hWnd)
{
    WindowInfo* pInfo = FindWindowInfo(hWnd);
    if (!pInfo) return std::string();
    QString sText;
    if (auto* pLine = qobject_cast<QLineEdit*>(hWnd)) sText = pLine->text();
    else if (auto* pPlain = qobject_cast<QPlainTextEdit*>(hWnd)) sText = pPlain->toPlainText();
    else if (auto* pRich = qobject_cast<QTextEdit*>(hWnd)) sText = pRich->toPlainText();
    else if (auto* pLabel = qobject_cast<QLabel*>(hWnd)) sText = pLabel->text();
    else if (auto* pButton = qobject_cast<QPushButton*>(hWnd)) sText = pButton->text();
    else if (auto* pGroup = qobject_cast<QGroupBox*>(hWnd)) sText = pGroup->title();
    else if (auto* pCombo = qobject_cast<QComboBox*>(hWnd)) sText = pCombo->currentText();
    else if (QLabel* pPart = StatusPart(hWnd)) sText = pPart->text();
    else sText = pInfo->pOuter->windowTitle();
    return sText.toStdString();
}

// Copies at most nMax - 1 bytes and always ends with a zero: "hello" with nMax 4 gives "hel" and
// returns 3.
int GetWindowText(HWND hWnd, char* pBuffer, int nMax)
{
    if (!pBuffer || nMax <= 0) return 0;
    std::string sText = GetWindowTextString(hWnd);
    int nCopied = std::min(static_cast<int>(sText.size()), nMax - 1);
    sText.copy(pBuffer, nCopied);
    pBuffer[nCopied] = '\0';
    return nCopied;
}

// Counts UTF-8 bytes, not characters.
int GetWindowTextLength(HWND hWnd)
{
    return static_cast<int>(GetWindowTextString(hWnd).size());
}

// ---- toolbar ---------------------------------------------------------------

HWND CreateToolbarEx(HWND hParent, UINT nStyle, UINT nId, int nBitmaps, HINSTANCE, HBITMAP hBitmap,
                     const TBBUTTON* pButtons, int nButtons, int dxButton, int dyButton, int dxBitmap, int dyBitmap,
                     UINT nButtonStructSize)
{
    // Needs a bitmap and a button struct of the size this code knows; hBitmap is used as an image
    // here.
    if (!hBitmap || nButtonStructSize != sizeof(TBBUTTON)) return nullptr;
    auto* pBar = new ToolbarWidget;
    pBar->setIconSize(QSize(dxBitmap, dyBitmap));
    // Tile i starts at x = i × dxBitmap: with 16-pixel tiles, image 2 starts at x 32.
    for (int i = 0; i < nBitmaps; ++i) pBar->m_vImages.push_back(hBitmap->copy(i * dxBitmap, 0, dxBitmap, dyBitmap));
    HWND hBar = Register(pBar, "ToolbarWindow32", nStyle, static_cast<int>(nId), ControlProc, hParent);
    for (int i = 0; i < nButtons; ++i) {
        const TBBUTTON& button = pButtons[i];
        pBar->m_vButtons.push_back(button);
        if (button.fsStyle & TBSTYLE_SEP) {
            pBar->addSeparator();
            continue;
        }
        // An iBitmap at or past nBitmaps gets an empty icon.
        QImage image = button.iBitmap < nBitmaps ? pBar->m_vImages[button.iBitmap] : QImage();
        QAction* pAction = pBar->addAction(QIcon(QPixmap::fromImage(image)), QString());
        pAction->setData(button.idCommand);
        pAction->setEnabled(button.fsState & TBSTATE_ENABLED);
        int nCommand = button.idCommand;
        // A click sends WM_COMMAND with the command id in the low word, 0 in the high word, and
        // the toolbar's handle as lParam.
        QObject::connect(pAction, &QAction::triggered, [hBar, nCommand] {
            NotifyParent(hBar, WM_COMMAND, MAKEWPARAM(nCommand, 0), reinterpret_cast<LPARAM>(hBar));
        });
        // Every button gets the same fixed size, dxButton by dyButton.
        if (auto* pButton = qobject_cast<QToolButton*>(pBar->widgetForAction(pAction)))
            pButton->setFixedSize(dxButton, dyButton);
    }
    // Shown only when WS_VISIBLE is given.
    if (nStyle & WS_VISIBLE) pBar->show();
    return hBar;
}

// Reports the bar's current size hint.
BOOL Toolbar_GetMaxSize(HWND hToolbar, SIZE* pSize)
{
    ToolbarWidget* pBar = ToolbarOf(hToolbar);
    if (!pBar || !pSize) return FALSE;
    QSize size = pBar->sizeHint();
    *pSize = {size.width(), size.height()};
    return TRUE;
}

int Toolbar_GetImageCount(HWND hToolbar)
{
    ToolbarWidget* pBar = ToolbarOf(hToolbar);
    return pBar ? static_cast<int>(pBar->m_vImages.size()) : 0;
}

int Toolbar_ButtonCount(HWND hToolbar)
{
    ToolbarWidget* pBar = ToolbarOf(hToolbar);
    return pBar ? static_cast<int>(pBar->m_vButtons.size()) : 0;
}

BOOL Toolbar_GetButton(HWND hToolbar, int nIndex, TBBUTTON* pButton)
{
    ToolbarWidget* pBar = ToolbarOf(hToolbar);
    if (!pBar || !pButton || nIndex < 0 || nIndex >= static_cast<int>(pBar->m_vButtons.size())) return FALSE;
    *pButton = pBar->m_vButtons[nIndex];
    return TRUE;
}

// Indexes actions(), which hold separators in the same order as m_vButtons, so the index matches
// Toolbar_GetButton's.
BOOL Toolbar_Click(HWND hToolbar, int nIndex)
{
    ToolbarWidget* pBar = ToolbarOf(hToolbar);
    if (!pBar || nIndex < 0 || nIndex >= pBar->actions().size()) return FALSE;
    pBar->actions().at(nIndex)->trigger();
    return TRUE;
}

// ---- rebar -----------------------------------------------------------------

BOOL Rebar_InsertBand(HWND hRebar, HWND hChild, int cxMinChild, int cyMinChild, BOOL bGripperAlways)
{
    // Only for handles registered as rebars, with a child to insert.
    WindowInfo* pInfo = FindWindowInfo(hRebar);
    if (!pInfo || pInfo->sClass != "ReBarWindow32" || !hChild) return FALSE;
    auto* pLayout = static_cast<QHBoxLayout*>(hRebar->layout());
    if (bGripperAlways) {
        auto* pGrip = new QFrame;
        pGrip->setFrameShape(QFrame::VLine);
        pGrip->setFrameShadow(QFrame::Raised);
        pGrip->setFixedWidth(4);
        // Inserting before the layout's last item, the stretch, puts the grip and then the band
        // after the bands already there.
        pLayout->insertWidget(pLayout->count() - 1, pGrip);
    }
    // The minimum size keeps the band from being squeezed below what the caller asked for.
    hChild->setMinimumSize(cxMinChild, cyMinChild);
    pLayout->insertWidget(pLayout->count() - 1, hChild);
    hChild->show();
    return TRUE;
}

// ---- status bar ------------------------------------------------------------

HWND CreateStatusWindow(UINT nStyle, const char* pText, HWND hParent, UINT nId)
{
    // Three labels: part0 stretches with the bar, part1 and part2 are permanent at the right.
    // Permanent widgets appear in the order they are added, so part2 sits left of part1.
    auto* pStatus = new QStatusBar;
    pStatus->setSizeGripEnabled(true);
    // Without this the area behind the bar shows through.
    pStatus->setAutoFillBackground(true);  // nothing behind it is erased
    auto* pFirst = new QLabel(QString::fromUtf8(pText ? pText : ""));
    pFirst->setObjectName("part0");
    pStatus->addWidget(pFirst, 1);
    auto* pSecond = new QLabel;
    pSecond->setObjectName("part1");
    // Wide enough from the start for what the editor puts there, so the text
    // neither waits for a new layout nor shifts it as it changes.
    pSecond->setMinimumWidth(pSecond->fontMetrics().horizontalAdvance("行 00000, 列 0000"));
    // The third part, before the second, says how a target connected to is.
    auto* pThird = new QLabel;
    pThird->setObjectName("part2");
    pStatus->addPermanentWidget(pThird);
    pStatus->addPermanentWidget(pSecond);
    HWND hStatus = Register(pStatus, "msctls_statusbar32", nStyle, static_cast<int>(nId), StatusBarProc, hParent);
    if (nStyle & WS_VISIBLE) pStatus->show();
    return hStatus;
}

// A wrong handle or a part outside 0 to 2 gives FALSE; null text empties the part.
BOOL StatusBar_SetText(HWND hStatus, int nPart, const char* pText)
{
    QLabel* pLabel = StatusPart(hStatus, nPart);
    if (!pLabel) return FALSE;
    pLabel->setText(QString::fromUtf8(pText ? pText : ""));
    return TRUE;
}

std::string StatusBar_GetText(HWND hStatus, int nPart)
{
    QLabel* pLabel = StatusPart(hStatus, nPart);
    return pLabel ? pLabel->text().toStdString() : std::string();
}

// ---- report list -----------------------------------------------------------

void ListView_SetExtendedListViewStyle(HWND hList, UINT nExStyle)
{
    // Both properties are set on every call, so leaving out a bit turns that feature off.
    QTableWidget* pList = ListOf(hList);
    if (!pList) return;
    pList->setShowGrid(nExStyle & LVS_EX_GRIDLINES);
    pList->setSelectionBehavior((nExStyle & LVS_EX_FULLROWSELECT) ? QAbstractItemView::SelectRows
                                                                  : QAbstractItemView::SelectItems);
}

// nCol is clamped to 0 to columnCount, so a large index appends: with 3 columns, 10 becomes 3.
// Returns the index actually used; the format argument is ignored.
int ListView_InsertColumn(HWND hList, int nCol, const char* pText, int nWidth, int)
{
    QTableWidget* pList = ListOf(hList);
    if (!pList) return -1;
    nCol = std::max(0, std::min(nCol, pList->columnCount()));
    pList->insertColumn(nCol);
    auto* pHeader = new QTableWidgetItem(QString::fromUtf8(pText ? pText : ""));
    pHeader->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pList->setHorizontalHeaderItem(nCol, pHeader);
    pList->setColumnWidth(nCol, nWidth);
    return nCol;
}

BOOL ListView_SetColumnWidth(HWND hList, int nCol, int nWidth)
{
    QTableWidget* pList = ListOf(hList);
    if (!pList || nCol < 0 || nCol >= pList->columnCount()) return FALSE;
    pList->setColumnWidth(nCol, nWidth);
    return TRUE;
}

int ListView_GetColumnWidth(HWND hList, int nCol)
{
    QTableWidget* pList = ListOf(hList);
    return pList ? pList->columnWidth(nCol) : 0;
}

// The row is clamped like a column. Its text goes to column 0 through ListView_SetItemText, which
// sets nothing when the list has no columns; the row is inserted anyway.
int ListView_InsertItem(HWND hList, int nRow, const char* pText)
{
    QTableWidget* pList = ListOf(hList);
    if (!pList) return -1;
    nRow = std::max(0, std::min(nRow, pList->rowCount()));
    pList->insertRow(nRow);
    ListView_SetItemText(hList, nRow, 0, pText);
    return nRow;
}

BOOL ListView_SetItemText(HWND hList, int nRow, int nCol, const char* pText)
{
    QTableWidget* pList = ListOf(hList);
    if (!pList || nRow < 0 || nRow >= pList->rowCount() || nCol < 0 || nCol >= pList->columnCount()) return FALSE;
    // A new item replaces the old one; the table owns it.
    pList->setItem(nRow, nCol, new QTableWidgetItem(QString::fromUtf8(pText ? pText : "")));
    return TRUE;
}

// A missing list or an empty cell gives an empty string.
std::string ListView_GetItemText(HWND hList, int nRow, int nCol)
{
    QTableWidget* pList = ListOf(hList);
    QTableWidgetItem* pItem = pList ? pList->item(nRow, nCol) : nullptr;
    return pItem ? pItem->text().toStdString() : std::string();
}

int ListView_GetItemCount(HWND hList)
{
    QTableWidget* pList = ListOf(hList);
    return pList ? pList->rowCount() : 0;
}

BOOL ListView_DeleteAllItems(HWND hList)
{
    QTableWidget* pList = ListOf(hList);
    if (!pList) return FALSE;
    // Removes the rows and keeps the columns and their headers.
    pList->setRowCount(0);
    return TRUE;
}

// ---- rich text -------------------------------------------------------------

void Edit_SetEventMask(HWND hEdit, UINT nMask)
{
    // Replaces the whole mask. It is ignored for anything but EDIT and RICHEDIT controls.
    if (IsEditControl(hEdit)) hEdit->setProperty(kEventMask, nMask);
}

void RichEdit_SetTabStops(HWND hEdit, int nDialogUnits)
{
    // A horizontal dialog unit of the 8-point dialog font is 1.5 pixels.
    if (RichEditWidget* pRich = RichOf(hEdit)) pRich->setTabStopDistance(nDialogUnits * 6 / 4.0);
}

void RichEdit_SetMargins(HWND hEdit, int nLeft, int nRight)
{
    if (RichEditWidget* pRich = RichOf(hEdit)) pRich->SetMargins(nLeft, nRight);
}

void RichEdit_ShowLineNumbers(HWND hEdit, BOOL bShow)
{
    if (RichEditWidget* pRich = RichOf(hEdit)) pRich->ShowLineNumbers(bShow);
}

// Leaves both outputs untouched when the handle is not a rich edit.
void RichEdit_GetSel(HWND hEdit, int* pStart, int* pEnd)
{
    RichEditWidget* pRich = RichOf(hEdit);
    if (!pRich) return;
    QTextCursor cursor = pRich->textCursor();
    if (pStart) *pStart = cursor.selectionStart();
    if (pEnd) *pEnd = cursor.selectionEnd();
}

void RichEdit_SetSel(HWND hEdit, int nStart, int nEnd)
{
    // Only rich edits; plain edits take EM_SETSEL through EditProc.
    if (RichOf(hEdit)) Select(hEdit, nStart, nEnd);
}

namespace {

// A COLORREF holds red in the low byte, then green, then blue: 0x0000FF is pure red.
QColor ColorOf(COLORREF crRgb) { return QColor(crRgb & 0xFF, (crRgb >> 8) & 0xFF, (crRgb >> 16) & 0xFF); }

// The block's colour ranges with [nFrom, nTo) taken out.
QList<QTextLayout::FormatRange> Without(const QList<QTextLayout::FormatRange>& vRanges, int nFrom, int nTo)
{
    QList<QTextLayout::FormatRange> vKept;
    for (const QTextLayout::FormatRange& range : vRanges) {
        const int nEnd = range.start + range.length;
        if (range.start < nFrom) vKept.push_back({range.start, std::min(nEnd, nFrom) - range.start, range.format});
        if (nEnd > nTo) vKept.push_back({std::max(range.start, nTo), nEnd - std::max(range.start, nTo), range.format});
    }
    return vKept;
}

}  // namespace

// Colours live in the layout of each line, as a highlighter's do, not in the
// text: colouring is then no step of the control's undo history.
void RichEdit_SetColor(HWND hEdit, int nStart, int nEnd, COLORREF crRgb)
{
    RichEditWidget* pRich = RichOf(hEdit);
    if (!pRich) return;
    QTextDocument* pDoc = pRich->document();
    const int nLast = pDoc->characterCount() - 1;
    // Both ends are clamped to the text; an end of -1 means the text's end, and an end before the
    // start becomes the start, giving nothing to colour.
    nStart = std::clamp(nStart, 0, nLast);
    nEnd = nEnd < 0 ? nLast : std::clamp(nEnd, nStart, nLast);
    QTextCharFormat format;
    format.setForeground(ColorOf(crRgb));
    // Held for the whole loop so markContentsDirty sends no EN_CHANGE.
    pRich->m_bFormatting = true;
    for (QTextBlock block = pDoc->findBlock(nStart); block.isValid() && block.position() < nEnd;
         block = block.next()) {
        // Block-relative bounds, without the block's separator: a block at 10 with length 6 and a
        // span of 12 to 30 gives 2 to 5.
        const int nFrom = std::max(nStart, block.position()) - block.position();
        const int nTo = std::min(nEnd, block.position() + block.length() - 1) - block.position();
        // Empty lines, or a span that only touches the separator, are skipped.
        if (nTo <= nFrom) continue;
        QList<QTextLayout::FormatRange> vRanges = Without(block.layout()->formats(), nFrom, nTo);
        // The old ranges no longer overlap [nFrom, nTo), so the new colour alone covers it.
        vRanges.push_back({nFrom, nTo - nFrom, format});
        block.layout()->setFormats(vRanges);
        // Makes the document lay out and repaint the block with the new formats.
        pDoc->markContentsDirty(block.position(), block.length());
    }
    pRich->m_bFormatting = false;
}

// Black where no range covers the position; if several do, the last one in the list wins.
COLORREF RichEdit_GetColor(HWND hEdit, int nPos)
{
    RichEditWidget* pRich = RichOf(hEdit);
    if (!pRich) return 0;
    const QTextBlock block = pRich->document()->findBlock(nPos);
    QColor color(Qt::black);
    for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
        const int nAt = nPos - block.position();
        if (range.start <= nAt && nAt < range.start + range.length) color = range.format.foreground().color();
    }
    return RGB(color.red(), color.green(), color.blue());
}

// Case-sensitive whole-word search between nStart and nEnd (-1 for the text's end); a match must
// end by the limit. An empty or null word gives -1.
int RichEdit_FindWord(HWND hEdit, int nStart, int nEnd, const char* pWord)
{
    RichEditWidget* pRich = RichOf(hEdit);
    if (!pRich || !pWord || !*pWord) return -1;
    QString sText = pRich->toPlainText();
    QString sWord = QString::fromUtf8(pWord);
    int nLimit = nEnd < 0 ? sText.size() : std::min(nEnd, static_cast<int>(sText.size()));
    for (int nAt = sText.indexOf(sWord, std::max(nStart, 0), Qt::CaseSensitive);
         nAt >= 0 && nAt + sWord.size() <= nLimit; nAt = sText.indexOf(sWord, nAt + 1, Qt::CaseSensitive)) {
        bool bStartsWord = nAt == 0 || !IsWordChar(sText[nAt - 1]);
        bool bEndsWord = nAt + sWord.size() >= sText.size() || !IsWordChar(sText[nAt + sWord.size()]);
        if (bStartsWord && bEndsWord) return nAt;
    }
    return -1;
}

// Zero-based line of a position; without a rich edit, 0.
int RichEdit_LineFromChar(HWND hEdit, int nPos)
{
    RichEditWidget* pRich = RichOf(hEdit);
    return pRich ? pRich->document()->findBlock(nPos).blockNumber() : 0;
}

int RichEdit_LineIndex(HWND hEdit, int nLine)
{
    RichEditWidget* pRich = RichOf(hEdit);
    if (!pRich) return -1;
    // -1 for a line number outside the document.
    QTextBlock block = pRich->document()->findBlockByNumber(nLine);
    return block.isValid() ? block.position() : -1;
}

// Length of the line holding nPos, without its separator.
int RichEdit_LineLength(HWND hEdit, int nPos)
{
    RichEditWidget* pRich = RichOf(hEdit);
    return pRich ? pRich->document()->findBlock(nPos).length() - 1 : 0;
}
