-- A world built from the case's scene file: the scene loader reads scene.json (a camera, a
-- textured poster lying on the ground, a textured cube beside it and a badge on the screen) with
-- the shaders named in common_config.json; the engine stage draws that world into every frame.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("scene")
app:add_scene_from_json("scene.json", "scene")
app:active_scene_by_name("scene")

local fm = ae.FilterManager:get_instance()
local engine = fm:create_filter("EngineFilter", "globalEngineFilter", true)
fm:connect_filter_to_camera(engine)
fm:connect_filter_to_output(engine)

app:set_script_loading_finish_handler(function()
    local loaded = ae.MapData()
    loaded:put_string("scene", app:get_current_scene_name())
    loaded:put_string("engine", engine)
    app:get_lua_handler():send_message_tosdk(loaded)
end)
