// GUI data files: the resource loaders of GUIDATA, GUIENUMDATA and
// GUISTYLEDATA, and the style object.
#pragma once

#include <cstdint>
#include <vector>

#include "tsngui_datatypes.h"

// A reusable set of parameter values; applied in order through the
// manager, exactly as the same attributes on the element would be.
class CGUIStyle {
public:
    void Add(int32_t number, const CGUIValue& value);
    // An empty style only writes "Warning: an empty GUI style!" to the log.
    void Apply(int32_t elementIndex) const;
    int32_t GetCount() const { return static_cast<int32_t>(m_numbers.size()); }
    int32_t GetNumber(int32_t index) const { return m_numbers.at(static_cast<size_t>(index)); }
    const CGUIValue& GetValue(int32_t index) const { return m_values.at(static_cast<size_t>(index)); }

private:
    std::vector<int32_t> m_numbers;
    std::vector<CGUIValue> m_values;
};

// The resource loaders (LoadRes) the manager registers.
void GUILoadRes_GUIData(const void* data, int32_t size, const char* strID, int32_t tag, int32_t data1,
                        int32_t data2, int32_t data3);
void GUILoadRes_GUIEnumData(const void* data, int32_t size, const char* strID, int32_t tag, int32_t data1,
                            int32_t data2, int32_t data3);
void GUILoadRes_GUIStyleData(const void* data, int32_t size, const char* strID, int32_t tag, int32_t data1,
                             int32_t data2, int32_t data3);
