-- A cube a finger can drag over the ground: the scene file (scene.json) makes the cube touchable
-- with a touch zone, so a scroll that begins on it moves it along the ground plane, as the
-- platform's interaction configuration maps scrolls. A click on the cube reaches its node's click
-- handler below, which tells the platform; the ground takes no touches.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("drag")
app:add_scene_from_json("scene.json", "drag")
app:active_scene_by_name("drag")

local fm = ae.FilterManager:get_instance()
local engine = fm:create_filter("EngineFilter", "globalEngineFilter", true)
fm:connect_filter_to_camera(engine)
fm:connect_filter_to_output(engine)

local cube = app:get_current_scene():node_with_name("cube")
cube:set_interaction_event_handler("click", function()
    local clicked = ae.MapData()
    clicked:put_string("clicked", "cube")
    app:get_lua_handler():send_message_tosdk(clicked)
end)

app:set_script_loading_finish_handler(function()
    local loaded = ae.MapData()
    loaded:put_string("scene", app:get_current_scene_name())
    loaded:put_string("engine", engine)
    app:get_lua_handler():send_message_tosdk(loaded)
end)
