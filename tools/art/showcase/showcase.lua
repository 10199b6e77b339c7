-- Showcase of the game's media, drawn by the engine itself: the main screen
-- laid out as tools/art/README.md suggests, with a dialog over it. Frame 5
-- is saved as a screenshot, then the runner quits (--frames).

local frame = 0

local function quad(x, y, w, h, l, t, r, b)
    TSN_GFX_VQuadSetPos(x, y, w, h)
    TSN_GFX_VQuadSetTexCoords(1, l, t, r, b)
    TSN_GFX_SceneRender()
end

-- Draw schemes as the GUI tiles cut them (fu, fv: border fractions).
local function scheme1(tex, x, y, w, h, l, t, r, b)
    TSN_GFX_TexSet(tex)
    quad(x, y, w, h, l or 0, t or 0, r or 1, b or 1)
end

local function scheme2(tex, x, y, w, h, cw, fu)
    TSN_GFX_TexSet(tex)
    quad(x, y, cw, h, 0, 0, fu, 1)
    quad(x + cw, y, w - 2 * cw, h, fu, 0, 1 - fu, 1)
    quad(x + w - cw, y, cw, h, 1 - fu, 0, 1, 1)
end

local function scheme4(tex, x, y, w, h, cw, ch, fu, fv)
    TSN_GFX_TexSet(tex)
    local xs = { { x, cw, 0, fu }, { x + cw, w - 2 * cw, fu, 1 - fu }, { x + w - cw, cw, 1 - fu, 1 } }
    local ys = { { y, ch, 0, fv }, { y + ch, h - 2 * ch, fv, 1 - fv }, { y + h - ch, ch, 1 - fv, 1 } }
    for _, r in ipairs(ys) do
        for _, c in ipairs(xs) do
            quad(c[1], r[1], c[2], r[2], c[3], r[3], c[4], r[4])
        end
    end
end

local function text(font, s, x, y, colour)
    TSN_GFX_FontSet(font)
    TSN_GFX_FontDrawText(s, x, y, 0, colour, 1)
end

local barriers = { ["2,1"] = true, ["6,2"] = true, ["0,5"] = true, ["4,4"] = true, ["7,7"] = true,
                   ["3,7"] = true, ["8,0"] = true }
local covered = { ["1,3"] = true, ["1,4"] = true, ["1,5"] = true, ["1,6"] = true, ["2,6"] = true,
                  ["3,6"] = true, ["4,6"] = true, ["5,6"] = true, ["5,5"] = true, ["5,4"] = true, ["5,3"] = true }

function OnFrame()
    frame = frame + 1
    TSN_GFX_SceneBegin()
    TSN_GFX_SceneClearScreen(0, 0, 0)
    TSN_GFX_VQuadSetColor(1, 1, 1, 1)

    TSN_GFX_TechApply("TEQ_STD1")
    scheme1("TEX_BACKGROUND", 0, 0, 800, 600, 0, 0, 1, 1)

    TSN_GFX_TechApply("TEQ_GUI")
    local ox, oy, cell = 36, 52, 56
    scheme4("TEX_PANEL", ox - 14, oy - 14, 9 * cell + 28, 9 * cell + 28, 16, 16, 0.25, 0.25)

    -- The board as the game draws it: cells, then barriers, then the piece.
    TSN_GFX_TechApply("TEQ_STD2")
    for r = 0, 8 do
        for c = 0, 8 do
            scheme1(covered[c .. "," .. r] and "TEX_CELL2" or "TEX_CELL1", ox + c * cell, oy + r * cell, cell, cell)
        end
    end
    for r = 0, 8 do
        for c = 0, 8 do
            if barriers[c .. "," .. r] then
                scheme1("TEX_PIECE1", ox + c * cell, oy + r * cell, cell, cell)
            end
        end
    end
    scheme1("TEX_PIECE2", ox + 5 * cell, oy + 3 * cell, cell, cell)

    TSN_GFX_TechApply("TEQ_GUI")
    scheme1("TEX_TITLE", 560, 14, 224, 56)
    scheme4("TEX_PANEL", 576, 96, 200, 76, 16, 16, 0.25, 0.25)
    scheme4("TEX_PANEL", 576, 184, 200, 100, 16, 16, 0.25, 0.25)
    local labels = { { "New game", "TEX_BTN_WIDE_SELECTED" }, { "Help", "TEX_BTN_WIDE_NORMAL" },
                     { "Exit", "TEX_BTN_WIDE_PRESSED" } }
    for i, b in ipairs(labels) do
        TSN_GFX_TechApply("TEQ_GUI")
        scheme2(b[2], 576, 404 + (i - 1) * 60, 200, 48, 32, 0.125)
    end
    text("FNT_SANS16", "Moves", 596, 110, 6)
    text("FNT_FONT1", "14", 716, 128, 0)
    text("FNT_SANS16", "Best result", 596, 198, 6)
    text("FNT_SANS16", "Morag", 596, 226, 0)
    text("FNT_SANS16", "27 moves", 690, 254, 5)
    for i, b in ipairs(labels) do
        text("FNT_SANS16", b[1], 676 - #b[1] * 4.5, 404 + (i - 1) * 60 + 15, 0)
    end

    local wx, wy, ww, wh = 180, 170, 440, 250
    TSN_GFX_TechApply("TEQ_GUI")
    TSN_GFX_VQuadSetColor(1, 1, 1, 1)
    scheme4("TEX_FRAME", wx, wy, ww, wh, 32, 32, 0.25, 0.25)
    scheme4("TEX_TEXTBOX", wx + 60, wy + 118, ww - 120, 32, 8, 8, 0.0625, 0.25)
    scheme2("TEX_BTN_OK_NORMAL", wx + ww / 2 - 60, wy + 172, 120, 44, 32, 0.25)
    scheme2("TEX_BTN_OK_DISABLED", wx + ww - 150, wy + 172, 120, 44, 32, 0.25)
    text("FNT_HEADING32", "Well swum!", wx + 130, wy + 36, 5)
    text("FNT_SANS16", "A new best result. Your name:", wx + 110, wy + 90, 0)
    text("FNT_SANS16", "Morag_", wx + 72, wy + 126, 0)
    text("FNT_SANS16", "OK", wx + ww / 2 - 10, wy + 185, 0)
    text("FNT_SANS16", "Later", wx + ww - 110, wy + 185, 9)

    TSN_GFX_TechApply("TEQ_STD2")
    TSN_GFX_VQuadSetColor(1, 1, 1, 1)
    scheme1("TEX_CURSOR", 420, 390, 32, 32)

    TSN_GFX_SceneEnd()
    TSN_GFX_ScenePresent()
    if frame == 5 then
        TSN_GFX_SceneMakeScreenshot()
        TSN_SFX_SoundPlay("SND_PIECEMOVE", false, -1, -1, -101)
    end
    return true
end
