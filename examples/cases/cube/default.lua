-- A lit, shadowed cube: the case's scene is drawn by the engine stage, which sits between the
-- camera and the output and renders the 3D world into every frame. The world is the scene file's:
-- a grey cube on a ground square (glTF models written by tools/cube_case_models.py, lit by their
-- metallic-roughness values), a slanted directional light casting the cube's shadow, an ambient
-- light and a camera above.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("cube")
app:add_scene_from_json("scene.json", "cube")
app:active_scene_by_name("cube")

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
