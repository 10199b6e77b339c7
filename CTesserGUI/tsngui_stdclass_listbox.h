// List box and scroll box. The list box is a column of equal cells drawn
// by a handler: it tracks the cell under the mouse (selected) and the cell
// clicked (checked), scrolls by a pixel offset and may move the checked
// cell with the arrow keys. The scroll box shifts its children by a scroll
// offset, updates those outside its view as invisible and disabled, and
// clips their drawing to its rectangle. Neither draws anything itself.
#pragma once

#include <cstdint>
#include <vector>

#include "tsngui_cguielement_main.h"
#include "tsngui_datatypes.h"

class CGUIListBox : public CGUIElement {
public:
    explicit CGUIListBox(const char* id);

    void SetParam(int32_t number, const CGUIValue& value) override;
    CGUIValue GetParam(int32_t number) override;
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;
    void Render() override;

    // A cell outside 0..count-1 becomes -1. "on_selectcell" runs only when
    // the selection changes; "on_checkcell" on every call.
    void SelectCell(int32_t cell);
    void CheckCell(int32_t cell);

    int32_t GetSelectedCell() const { return m_iSelected; }
    int32_t GetCheckedCell() const { return m_iChecked; }
    float GetScrollY() const { return m_fScrollY; }

private:
    void ArrowKeys();
    void SetScrollY(float scrollY);

    float m_fCellHeight = 1.0f;
    int32_t m_iCellsCount = 0;
    int32_t m_iSelected = -1;
    int32_t m_iChecked = -1;
    float m_fScrollY = 0.0f;
    CGUIAction m_onSelectCell;
    CGUIAction m_onCheckCell;
    CGUIAction m_onRedrawCell;
    CGUIAction m_onPrepareFrame;
    CGUIAction m_onScrollShift;
    int32_t m_iSoundSelect = -1;
    int32_t m_iSoundCheck = -1;
    bool m_bScrollEnabled = false;
};

class CGUIScrollBox : public CGUIElement {
public:
    explicit CGUIScrollBox(const char* id);

    void SetParam(int32_t number, const CGUIValue& value) override;
    CGUIValue GetParam(int32_t number) override;
    void Update(GUIRECT parentRect, GUIRECT parentColor, bool parentVisible, bool parentEnabled, float scrollX,
                float scrollY) override;
    void Render() override;

private:
    float m_fScrollX = 0.0f;
    float m_fScrollY = 0.0f;
    // The children of the current update walk: a handler may re-sort or
    // extend the list meanwhile. Its capacity is kept between frames.
    std::vector<CGUIElement*> m_walk;
};
