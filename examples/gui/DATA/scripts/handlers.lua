-- GUI demo: the event handlers named in gui/screens.xml. The GUI calls
-- them by name; scripts reach the elements through the TSNGUI_* functions
-- (docs/script-api.md). Lines starting "GUI demo:" go to gamelog.txt.

local LEVELS = { "Meadow", "Harbour", "Quarry", "Orchard", "Lighthouse", "Marsh",
                 "Glacier", "Canyon", "Reef", "Citadel", "Volcano", "Summit" }
local DIFFICULTY = { "Easy", "Normal", "Hard" }
local RADIOS = { "RAD_EASY", "RAD_NORMAL", "RAD_HARD" }
local BUTTONS = { "BTN_PLAY", "BTN_RESET", "BTN_QUIT" }
local HINTS = { "Hover a button and wait: its tip fades in.", "P and R work from anywhere.",
                "Scroll the lists with the wheel.", "Up and Down move the chosen level." }
local CELL_WIDTH = 208

local plays = 0
local quit = false
local editing = false
local hint = 0
local ticks = 0
local pulse = 0
local meter = { x = 0, y = 0, w = 0, h = 0, a = 1 }
local list = { selected = -1, checked = -1, alpha = 1 }

local function Say(text)
    TSNGUI_SetElementParam("STATUS", "text", text)
    TSN_LOG_AddEntry("GUI demo: " .. text)
end

local function Quad(x, y, w, h, r, g, b, a)
    TSN_GFX_VQuadSetPos(x, y, w, h)
    TSN_GFX_VQuadSetTexCoords(1, 0, 0, 1, 1)
    TSN_GFX_VQuadSetColor(r, g, b, a)
    TSN_GFX_SceneRender()
end

-- Window ---------------------------------------------------------------
function OnMenuShow()
    TSN_LOG_AddEntry("GUI demo: menu shown")
end

-- Buttons (on_press and on_hotkey) ------------------------------------
function OnPlay()
    plays = plays + 1
    Say("Played " .. plays .. " time(s) on " .. DIFFICULTY[TSNGUI_GetElementParam("RAD_EASY", "checked") and 1 or
        (TSNGUI_GetElementParam("RAD_HARD", "checked") and 3 or 2)] .. ".")
end

function OnReset()
    plays = 0
    TSNGUI_SetElementParam("SLD_VOLUME", "curvalue", 50)
    Say("Reset.")
end

function OnQuit()
    TSN_LOG_AddEntry("GUI demo: quit")
    quit = true
end

-- Check box and radio group (on_check gets the element's tag) ---------
function OnSoundOn()
    for _, id in ipairs(BUTTONS) do
        TSNGUI_SetElementParam(id, "sound_click", "SND_CLICK")
    end
    Say("Click sounds on.")
end

function OnSoundOff()
    for _, id in ipairs(BUTTONS) do
        TSNGUI_SetElementParam(id, "sound_click", -1)
    end
    Say("Click sounds off.")
end

function OnLevel(tag)
    for i, id in ipairs(RADIOS) do
        if i ~= tag then
            TSNGUI_ExecuteElementCommand(id, 8)
        end
    end
    Say("Difficulty: " .. DIFFICULTY[tag] .. ".")
end

-- Text box: every click inside runs on_enable, every click elsewhere
-- on_disable, so the script remembers whether an edit is going on.
function OnNameStart()
    editing = true
end

function OnName()
    TSN_LOG_AddEntry("GUI demo: name is now " .. TSNGUI_GetElementParam("TXT_NAME", "text"))
end

function OnNameDone()
    if editing then
        editing = false
        Say("Hello, " .. TSNGUI_GetElementParam("TXT_NAME", "text") .. "!")
    end
end

-- Slider, meter (flex) and timer ----------------------------------------
function OnVolume()
    local volume = TSNGUI_GetElementParam("SLD_VOLUME", "curvalue")
    TSNGUI_SetElementParam("LBL_VOLUME", "text", "Volume: " .. volume)
    TSN_LOG_AddEntry("GUI demo: volume " .. volume)
end

function OnMeterUpdate(x, y, w, h, r, g, b, a, visible, enabled)
    meter.x, meter.y, meter.w, meter.h, meter.a = x, y, w, h, a
end

function OnMeterDraw()
    local volume = TSNGUI_GetElementParam("SLD_VOLUME", "curvalue")
    -- A triangle wave from the timer's factor: 0 -> 1 -> 0 every period.
    local glow = pulse < 0.5 and pulse * 2 or (1 - pulse) * 2
    TSN_GFX_TechApply("TEQ_SOLID")
    Quad(meter.x, meter.y, meter.w, meter.h, 0.05, 0.05, 0.1, meter.a)
    Quad(meter.x, meter.y, math.floor(meter.w * volume / 100), meter.h,
         0.3 + 0.5 * glow, 0.8, 0.3, meter.a)
end

function OnPulse(factor)
    pulse = factor
end

function OnTick()
    ticks = ticks + 1
    TSNGUI_SetElementParam("TICKS", "text", "Random ticks: " .. ticks)
end

-- List box drawn by the script, and its scroll bar -----------------------
function OnPrepareLevels(selected, checked, r, g, b, a, enabled)
    list.selected, list.checked, list.alpha = selected, checked, a
end

function OnDrawCell(cell, x, y)
    TSN_GFX_TechApply("TEQ_SOLID")
    if cell == list.checked then
        Quad(x, y, CELL_WIDTH, 24, 0.9, 0.7, 0.2, list.alpha)
    elseif cell == list.selected then
        Quad(x, y, CELL_WIDTH, 24, 0.3, 0.45, 0.8, list.alpha)
    elseif cell % 2 == 0 then
        Quad(x, y, CELL_WIDTH, 24, 0.12, 0.15, 0.25, list.alpha)
    end
    TSN_GFX_FontSet("FNT_SANS16")
    TSN_GFX_VQuadSetColor(1, 1, 1, list.alpha)
    TSN_GFX_FontDrawText((cell + 1) .. ". " .. LEVELS[cell + 1], x + 8, y + 4, 100, -1, list.alpha)
end

function OnPickLevel()
    local cell = TSNGUI_GetElementParam("LST_LEVELS", "checkedcell")
    if cell >= 0 then
        Say("Level: " .. LEVELS[cell + 1] .. ".")
    end
end

function OnLevelsScroll()
    TSNGUI_SetElementParam("LST_LEVELS", "scrolly", TSNGUI_GetElementParam("SCR_LEVELS", "curvalue"))
end

function OnLevelsShift(scrollY)
    TSNGUI_SetElementParam("SCR_LEVELS", "curvalue", scrollY)
end

-- Scroll box -------------------------------------------------------------
function OnNewsScroll()
    local y = TSNGUI_GetElementParam("SCR_NEWS", "curvalue")
    TSNGUI_SetElementParam("BOX_NEWS", "scrolly", y)
    TSN_LOG_AddEntry("GUI demo: news at " .. y)
end

-- Advanced tile ------------------------------------------------------------
function OnHint()
    hint = hint % #HINTS + 1
    TSNGUI_SetElementParam("HINT", "text", HINTS[hint])
    TSN_LOG_AddEntry("GUI demo: hint " .. hint)
end

-- The runner calls this every frame; false ends the program.
function OnFrame()
    return not quit
end
