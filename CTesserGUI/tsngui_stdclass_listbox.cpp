// List box and scroll box.
#include "tsngui_stdclass_listbox.h"

#include <cmath>
#include <limits>

#include "ctesser.h"
#include "platform/input/tsr_dik.h"
#include "tsngui_ctessergui_main.h"
#include "tsngui_stdclass_tile.h"
#include "tsngui_stdclasses.h"

namespace {

// Parameter numbers this file handles in SetParam and GetParam; any other number falls through to
// CGUIElement. The list box reads 102 to 112, 124 and 125, and the scroll box reads 106 and 113.
// On_scrollshift (124) and the four action parameters have no GetParam case, so the base answers
// for them.
enum : int32_t {
    PARAM_CELLHEIGHT = 102,
    PARAM_CELLSCOUNT = 103,
    PARAM_SELECTEDCELL = 104,
    PARAM_CHECKEDCELL = 105,
    PARAM_SCROLLY = 106,
    PARAM_ON_SELECTCELL = 107,
    PARAM_ON_CHECKCELL = 108,
    PARAM_ON_REDRAWCELL = 109,
    PARAM_ON_PREPAREFRAME = 110,
    PARAM_SOUND_SELECTCELL = 111,
    PARAM_SOUND_CHECKCELL = 112,
    PARAM_SCROLLX = 113,
    PARAM_ON_SCROLLSHIFT = 124,
    PARAM_SCROLL_ENABLED = 125,
};

// Truncated toward zero, saturating at the 32-bit range (NaN reads as 0),
// so no data value makes the conversion undefined.
int32_t TruncToInt(float f)
{
    // NaN must be caught first: every comparison with NaN is false, so it would reach the cast,
    // and that cast is undefined.
    if (std::isnan(f))
        return 0;
    // The int32 minimum converts to float exactly, but the maximum rounds up to 2147483648.0f. The
    // >= test therefore catches every float too large for int32; the largest float below it is
    // 2147483520, which fits.
    if (f <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (f >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(f);
}

// The standard effective colour, position, visibility and enablement,
// without the tip check (neither class has a tip).
void EffectiveValues(const GUIRECT& color, const GUIRECT& coords, bool visible, bool enabled,
                     const GUIRECT& parentRect, const GUIRECT& parentColor, bool parentVisible, bool parentEnabled,
                     float scrollX, float scrollY, GUIRECT& effColor, GUIRECT& effRect, bool& effVisible,
                     bool& effEnabled)
{
    // The four components of the colour are multiplied by the parent's one by one, so 0.5 from the
    // parent and 0.8 of its own give 0.4.
    effColor.x = parentColor.x * color.x;
    effColor.y = parentColor.y * color.y;
    effColor.width = parentColor.width * color.width;
    effColor.height = parentColor.height * color.height;
    // The position is the parent's effective position plus the element's own offset, less the
    // parent's scroll. The width and height of effRect are not written here.
    effRect.x = parentRect.x + coords.x - scrollX;
    effRect.y = parentRect.y + coords.y - scrollY;
    effVisible = visible && parentVisible;
    effEnabled = enabled && parentEnabled;
}

// Rendering is clipped to the given rectangle, each component truncated toward zero; Render pairs
// this call with ResetViewport.
void SetViewportTo(const GUIRECT& r)
{
    GUIGetEngine()->SceneSetViewport(TruncToInt(r.x), TruncToInt(r.y), TruncToInt(r.width), TruncToInt(r.height));
}

// Restores the viewport to the whole resolution once an element's clipped drawing is done.
void ResetViewport()
{
    GUIGetEngine()->SceneSetViewport(0, 0, static_cast<int32_t>(GUIGetResolutionWidth()),
                                     static_cast<int32_t>(GUIGetResolutionHeight()));
}

}  // namespace

// ---- list box ----

CGUIListBox::CGUIListBox(const char* id) : CGUIElement(id) {}

// Clamps the offset to 0..(count * cell height - box height). For example, 10 cells of 20 px in a
// 150 px box give a maximum of 50, so 80 becomes 50 and -5 becomes 0. The limit uses
// m_rCoords.height, not the effective rect.
void CGUIListBox::SetScrollY(float scrollY)
{
    float most = static_cast<float>(m_iCellsCount) * m_fCellHeight - m_rCoords.height;
    if (!(most > 0.0f))
        most = 0.0f;
    // NaN goes to 0 as well.
    m_fScrollY = scrollY > 0.0f ? (scrollY < most ? scrollY : most) : 0.0f;
}

void CGUIListBox::SetParam(int32_t number, const CGUIValue& value)
{
    switch (number) {
    case PARAM_CELLHEIGHT: {
        const float height = value.GetFloat();
        // Below 1 (and NaN) it is 1: every cell division stays defined.
        m_fCellHeight = height >= 1.0f ? height : 1.0f;
        break;
    }
    // Negative counts become 0. A selected or checked cell that falls outside the new count is
    // reset to -1 directly, so neither on_selectcell nor on_checkcell runs.
    case PARAM_CELLSCOUNT: {
        const int32_t count = ValueToInt(value);
        m_iCellsCount = count > 0 ? count : 0;
        if (m_iSelected >= m_iCellsCount)
            m_iSelected = -1;
        if (m_iChecked >= m_iCellsCount)
            m_iChecked = -1;
        break;
    }
    case PARAM_SELECTEDCELL:
        // Goes through SelectCell, so handlers and sounds run as they do for the mouse.
        SelectCell(ValueToInt(value));
        break;
    case PARAM_CHECKEDCELL:
        CheckCell(ValueToInt(value));
        break;
    case PARAM_SCROLLY:
        // The clamp reads the current count and cell height, so set those first: with count 0 any
        // scroll value comes out 0.
        SetScrollY(value.GetFloat());
        break;
    case PARAM_ON_SELECTCELL:
        m_onSelectCell.SetFromValue(value);
        break;
    case PARAM_ON_CHECKCELL:
        m_onCheckCell.SetFromValue(value);
        break;
    case PARAM_ON_REDRAWCELL:
        m_onRedrawCell.SetFromValue(value);
        break;
    case PARAM_ON_PREPAREFRAME:
        m_onPrepareFrame.SetFromValue(value);
        break;
    case PARAM_SOUND_SELECTCELL:
        m_iSoundSelect = GUIValueToSound(value);
        break;
    case PARAM_SOUND_CHECKCELL:
        m_iSoundCheck = GUIValueToSound(value);
        break;
    case PARAM_ON_SCROLLSHIFT:
        m_onScrollShift.SetFromValue(value);
        break;
    case PARAM_SCROLL_ENABLED:
        m_bScrollEnabled = value.GetBool();
        break;
    default:
        CGUIElement::SetParam(number, value);
        break;
    }
}

// Integer state is returned as a float value.
CGUIValue CGUIListBox::GetParam(int32_t number)
{
    switch (number) {
    case PARAM_CELLHEIGHT:
        return CGUIValue(m_fCellHeight);
    case PARAM_CELLSCOUNT:
        return CGUIValue(static_cast<float>(m_iCellsCount));
    case PARAM_SELECTEDCELL:
        return CGUIValue(static_cast<float>(m_iSelected));
    case PARAM_CHECKEDCELL:
        return CGUIValue(static_cast<float>(m_iChecked));
    case PARAM_SCROLLY:
        return CGUIValue(m_fScrollY);
    case PARAM_SOUND_SELECTCELL:
        return CGUIValue(static_cast<float>(m_iSoundSelect));
    case PARAM_SOUND_CHECKCELL:
        return CGUIValue(static_cast<float>(m_iSoundCheck));
    case PARAM_SCROLL_ENABLED:
        return CGUIValue(m_bScrollEnabled);
    default:
        return CGUIElement::GetParam(number);
    }
}

void CGUIListBox::SelectCell(int32_t cell)
{
    // Only a change of the selection runs on_selectcell, and the new index is stored before the
    // handler runs, so the handler sees it. A sound plays only for a real cell while effectively
    // enabled.
    if (cell < 0 || cell >= m_iCellsCount)
        cell = -1;
    if (cell == m_iSelected)
        return;
    m_iSelected = cell;
    m_onSelectCell.Run();
    if (cell != -1 && m_bEffEnabled)
        GUIPlaySound(m_iSoundSelect);
}

void CGUIListBox::CheckCell(int32_t cell)
{
    // There is no check for an unchanged cell, so re-checking the same cell runs on_checkcell and
    // plays the sound again.
    if (cell < 0 || cell >= m_iCellsCount)
        cell = -1;
    m_iChecked = cell;
    m_onCheckCell.Run();
    if (cell != -1 && m_bEffEnabled)
        GUIPlaySound(m_iSoundCheck);
}

void CGUIListBox::ArrowKeys()
{
    // The arrow keys do nothing until some cell is checked.
    if (m_iChecked == -1)
        return;
    CTesser* engine = GUIGetEngine();
    const bool up = engine->KeyboardIsKeyClicked(DIK_UP);
    const bool down = engine->KeyboardIsKeyClicked(DIK_DOWN);
    if (up) {
        // Up stops at 0. A selection of -1 also becomes 0, because -2 fails the test.
        m_iChecked = m_iChecked - 1 > 0 ? m_iChecked - 1 : 0;
        m_iSelected = m_iSelected - 1 > 0 ? m_iSelected - 1 : 0;
    }
    if (down) {
        const int32_t last = m_iCellsCount - 1;
        // Down stops at the last cell: with 5 cells, checked 4 stays 4. A selection of -1 becomes
        // 0.
        m_iChecked = m_iChecked + 1 < last ? m_iChecked + 1 : last;
        m_iSelected = m_iSelected + 1 < last ? m_iSelected + 1 : last;
    }
    if (!up && !down)
        return;

    // Keep the checked cell in view.
    const float y = static_cast<float>(m_iChecked) * m_fCellHeight;
    // The checked cell is scrolled into view and set directly, not through SetScrollY. For
    // example, with cells of 20 px in a 100 px view, cell 6 starts at y=120, which is past
    // 100+0-20=80. The offset becomes 20+120-100=40, so the cell sits at the bottom of the view.
    if (y < m_fScrollY)
        m_fScrollY = y;
    if (y > m_rEffRect.height + m_fScrollY - m_fCellHeight)
        m_fScrollY = m_fCellHeight + y - m_rEffRect.height;

    // A script handler gets the new offset as its argument, pushed just before Run.
    if (m_onScrollShift.GetKind() == GUIACTION_SCRIPT)
        engine->AddCallParam(CLuaValue(static_cast<double>(m_fScrollY)));
    m_onScrollShift.Run();
    // Runs on_checkcell, and the sound, for the moved cell, even when it was already at an end.
    CheckCell(m_iChecked);
}

void CGUIListBox::Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled,
                         float scrollX, float scrollY)
{
    EffectiveValues(m_rColor, m_rCoords, m_bVisible, m_bEnabled, parentRect, parentColor, parentVisible,
                    parentEnabled, scrollX, scrollY, m_rEffColor, m_rEffRect, m_bEffVisible, m_bEffEnabled);
    // A hidden list box handles no input and runs no prepare-frame handler.
    if (!m_bEffVisible)
        return;

    CTesser* engine = GUIGetEngine();
    if (m_bEffEnabled && m_iCellsCount > 0) {
        // The arrow keys act before the mouse, so a cursor over the box then overrides the
        // selection they set.
        if (m_bScrollEnabled)
            ArrowKeys();
        if (IsMouseOver()) {
            // The cell under the cursor is (cursor y + scroll - top) / cell height. With top 100,
            // scroll 40, cells of 20 px and the cursor at 130, that is 70/20 = 3.5, so cell 3.
            // Below the last cell the index is at least the count, and SelectCell turns it into
            // -1.
            const int32_t cell = TruncToInt((static_cast<float>(engine->MouseGetCursorPos().y) + m_fScrollY -
                                             m_rEffRect.y) / m_fCellHeight);
            SelectCell(cell);
            if (engine->MouseIsKeyClicked(1)) {
                // A click in the empty area below the last cell checks the last cell.
                CheckCell(cell >= m_iCellsCount ? m_iCellsCount - 1 : cell);
            }
        } else {
            // Leaving the box clears the selection, which runs on_selectcell once.
            SelectCell(-1);
        }
    }

    if (m_onPrepareFrame.IsSet()) {
        // A script handler receives the selected cell, the checked cell, the four effective colour
        // components and the enabled flag, in that order.
        if (m_onPrepareFrame.GetKind() == GUIACTION_SCRIPT) {
            engine->AddCallParam(CLuaValue(m_iSelected));
            engine->AddCallParam(CLuaValue(m_iChecked));
            engine->AddCallParam(CLuaValue(static_cast<double>(m_rEffColor.x)));
            engine->AddCallParam(CLuaValue(static_cast<double>(m_rEffColor.y)));
            engine->AddCallParam(CLuaValue(static_cast<double>(m_rEffColor.width)));
            engine->AddCallParam(CLuaValue(static_cast<double>(m_rEffColor.height)));
            engine->AddCallParam(CLuaValue(m_bEffEnabled));
        }
        m_onPrepareFrame.Run();
    }
}

void CGUIListBox::Render()
{
    // Without cells nothing is drawn and the viewport is left untouched.
    if (!m_bEffVisible || m_iCellsCount == 0)
        return;
    SetViewportTo(m_rEffRect);
    // The first cell drawn is the scroll offset divided by the cell height, truncated.
    int64_t first = TruncToInt(m_fScrollY / m_fCellHeight);
    if (first < 0)
        first = 0;
    if (first < m_iCellsCount) {
        // The cells drawn are (half a cell + box height) / cell height, plus one. For example, a
        // 100 px box with 20 px cells gives 5.5, so 5, plus 1 makes 6. With scroll 30, cells 1 to
        // 6 cover 20..140 and so fill the view 30..130. 64 bits keep first + n from overflowing.
        const int64_t n = int64_t{TruncToInt((m_fCellHeight * 0.5f + m_rCoords.height) / m_fCellHeight)} + 1;
        const int64_t last = first + n < m_iCellsCount ? first + n : m_iCellsCount;
        CTesser* engine = GUIGetEngine();
        for (int64_t i = first; i < last; ++i) {
            // A script handler gets the cell index, the box x and the cell's screen y, i * height
            // + top - scroll. For cell 2 with 20 px cells, top 100 and scroll 30, that is 110.
            if (m_onRedrawCell.GetKind() == GUIACTION_SCRIPT) {
                engine->AddCallParam(CLuaValue(static_cast<double>(i)));
                engine->AddCallParam(CLuaValue(static_cast<double>(m_rEffRect.x)));
                engine->AddCallParam(CLuaValue(
                    static_cast<double>(static_cast<float>(i) * m_fCellHeight + m_rEffRect.y - m_fScrollY)));
            }
            m_onRedrawCell.Run();
        }
    }
    ResetViewport();
}

// ---- scroll box ----

CGUIScrollBox::CGUIScrollBox(const char* id) : CGUIElement(id) {}

void CGUIScrollBox::SetParam(int32_t number, const CGUIValue& value)
{
    switch (number) {
    case PARAM_SCROLLX:
        // The scroll box does not clamp its offsets.
        m_fScrollX = value.GetFloat();
        break;
    case PARAM_SCROLLY:
        m_fScrollY = value.GetFloat();
        break;
    default:
        CGUIElement::SetParam(number, value);
        break;
    }
}

CGUIValue CGUIScrollBox::GetParam(int32_t number)
{
    switch (number) {
    case PARAM_SCROLLX:
        return CGUIValue(m_fScrollX);
    case PARAM_SCROLLY:
        return CGUIValue(m_fScrollY);
    default:
        return CGUIElement::GetParam(number);
    }
}

void CGUIScrollBox::Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled,
                           float scrollX, float scrollY)
{
    EffectiveValues(m_rColor, m_rCoords, m_bVisible, m_bEnabled, parentRect, parentColor, parentVisible,
                    parentEnabled, scrollX, scrollY, m_rEffColor, m_rEffRect, m_bEffVisible, m_bEffEnabled);
    // Children are skipped only when the box is both hidden and disabled; a hidden but enabled box
    // still updates them.
    if (m_children.empty() || (!m_bEffVisible && !m_bEffEnabled))
        return;
    // The view is in the box's own coordinates: the origin with the box's size.
    const GUIRECT view(0.0f, 0.0f, m_rCoords.width, m_rCoords.height);
    // Every child of one pass sees the same values and offsets, whatever
    // its handlers change meanwhile.
    const GUIRECT rect = m_rEffRect;
    const GUIRECT color = m_rEffColor;
    const bool visible = m_bEffVisible;
    const bool enabled = m_bEffEnabled;
    const float sx = m_fScrollX;
    const float sy = m_fScrollY;
    // The walk runs over this copy, so a handler that changes m_children does not disturb the
    // loop.
    m_walk.assign(m_children.begin(), m_children.end());
    for (CGUIElement* child : m_walk) {
        const GUIRECT& c = child->GetCoords();
        // A child's rectangle is moved by the scroll and tested against the view. For example, in
        // a box 200 high scrolled to 300, a child at y=100 lands at -200 and is updated as a child
        // of a hidden, disabled parent.
        const GUIRECT shifted(c.x - sx, c.y - sy, c.width, c.height);
        if (RectsOverlap(view, shifted))
            child->Update(rect, color, visible, enabled, sx, sy);
        else
            child->Update(rect, color, false, false, sx, sy);
    }
}

void CGUIScrollBox::Render()
{
    if (!m_bEffVisible)
        return;
    // Children draw clipped to the box, then the full viewport is restored.
    SetViewportTo(m_rEffRect);
    RenderChildren();
    ResetViewport();
}

CGUIElement* GUICreate_ListBox(const char* id)
{
    return new CGUIListBox(id);
}

CGUIElement* GUICreate_ScrollBox(const char* id)
{
    return new CGUIScrollBox(id);
}
