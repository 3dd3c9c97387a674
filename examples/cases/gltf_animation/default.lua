-- Animated glTF models from the case's scene file: the scene loader reads scene.json (a camera and
-- two "gltf" nodes naming res/box.gltf and res/shape.gltf, written by
-- tools/gltf_animation_case_res.py). The box's clip "slide" carries it across and turns it, the
-- shape's clip "grow" widens it through its morph target. The engine stage draws that world into
-- every frame; the host's demo starts the clips through the engine's animation executors until
-- animation sessions let the case start them itself.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("gltf_animation")
app:add_scene_from_json("scene.json", "gltf_animation")
app:active_scene_by_name("gltf_animation")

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
