-- A model drawn from the case's scene file: the scene loader reads scene.json (a camera and a
-- "pod" node naming res/model/model.pod, written by tools/model_case_res.py) and builds the model's
-- nodes: a red card that its node animation carries across the top, and a green bar whose right
-- half bends down with its bone. The engine stage draws that world into every frame. The model's
-- animation session plays it without end at 30 of its frames a second (the file keys one frame a
-- second); it starts with the scene, before the case's first frame.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("model")
app:add_scene_from_json("scene.json", "model")
app:active_scene_by_name("model")

local model = app:get_current_scene():node_with_name("model")
model:get_animation_controller():create_animation_session("model", {repeat_count = 0, speed = 0.03}):play()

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
