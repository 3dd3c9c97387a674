-- An on-screen button and joystick from the case's scene file (scene.json), driven by the
-- platform's raw touches. The button shows a grey, green or blue texture as it is normal, active
-- (a touch began on it) or hovered (a touch slid onto it); its handler below tells the platform
-- each new state. The joystick's knob follows a touch that begins on its base, and the engine
-- tells the platform when the touch lets go.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("buttons")
app:add_scene_from_json("scene.json", "buttons")
app:active_scene_by_name("buttons")

local fm = ae.FilterManager:get_instance()
local engine = fm:create_filter("EngineFilter", "globalEngineFilter", true)
fm:connect_filter_to_camera(engine)
fm:connect_filter_to_output(engine)

local button = app:get_current_scene():node_with_name("button")
button:set_interaction_event_handler("button_state_changed", function(state)
    local changed = ae.MapData()
    changed:put_string("button", state)
    app:get_lua_handler():send_message_tosdk(changed)
end)

app:set_script_loading_finish_handler(function()
    local loaded = ae.MapData()
    loaded:put_string("scene", app:get_current_scene_name())
    loaded:put_string("engine", engine)
    app:get_lua_handler():send_message_tosdk(loaded)
end)
