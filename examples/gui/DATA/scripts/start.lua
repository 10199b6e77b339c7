-- GUI demo: runs after the screens are loaded. Values whose handlers read
-- other elements are set here, then the menu animates in.
TSNGUI_SetElementParam("SLD_VOLUME", "curvalue", 50)
TSNGUI_ExecuteElementCommand("WND_MENU", 1)
TSN_LOG_AddEntry("GUI demo: started")
