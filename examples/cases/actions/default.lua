-- Actions on nodes: the scene file (a camera and two "gltf" nodes naming res/box.gltf and
-- res/quad.gltf, written by tools/actions_case_res.py) puts a red box low on the left and a grey
-- quad above. The script carries the box along a Bezier path for one second (its start plus the
-- curve of the four control points below), and the completion handler tells the platform how the
-- action ended and its id; the quad's texture is replaced with the case's tiles. Background music
-- plays while the case runs. The engine stage draws that world into every frame.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("actions")
app:add_scene_from_json("scene.json", "actions")
app:active_scene_by_name("actions")

local fm = ae.FilterManager:get_instance()
local engine = fm:create_filter("EngineFilter", "globalEngineFilter", true)
fm:connect_filter_to_camera(engine)
fm:connect_filter_to_output(engine)

app:play_bg_music("music/theme.mp3", 1, 0)

function box_path_done(result, id)
    local ended = ae.MapData()
    ended:put_int("result", result)
    ended:put_int("session", id)
    app:get_lua_handler():send_message_tosdk(ended)
end

-- The path starts where the box stands; the control points are offsets from there.
local path = ae.TranslateMotionParam()
path._duration = 1000
path._curve0_xyz = "0,0,0"
path._curve1_xyz = "50,250,0"
path._curve2_xyz = "200,-100,0"
path._curve3_xyz = "250,150,0"
local box = app:get_current_scene():node_with_name("box")
local id = box:play_rigid_anim(path, ae.ActionPriorityConfig())
box:set_action_completion_handler(id, app:get_lua_handler():register_handle("box_path_done"))

app:get_current_scene():node_with_name("quad"):replace_texture("res/tiles.png", "")

app:set_script_loading_finish_handler(function()
    local loaded = ae.MapData()
    loaded:put_string("scene", app:get_current_scene_name())
    loaded:put_int("session", id)
    app:get_lua_handler():send_message_tosdk(loaded)
end)
