-- What the physics sees, as lines over the camera: the case's scene is drawn by the engine stage,
-- which sits between the camera and the output. The world itself (a physics world with a box
-- resting on a ground slab, its debug lines in wireframe mode, and a camera above) is built by the
-- host's demo once the case has loaded.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("physics_debug")
app:add_scene_from_json("scene.json", "physics_debug")
app:active_scene_by_name("physics_debug")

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
