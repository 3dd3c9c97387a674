-- The cube case's world (its cube casting no shadow) moved from a script: the scene's update
-- handler counts the frames, moves the cube along x in the first ten, doubles its scale from the
-- tenth and hides the ground from the twentieth.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("nodes")
app:add_scene_from_json("scene.json", "nodes")
app:active_scene_by_name("nodes")

local fm = ae.FilterManager:get_instance()
local engine = fm:create_filter("EngineFilter", "globalEngineFilter", true)
fm:connect_filter_to_camera(engine)
fm:connect_filter_to_output(engine)

-- World units the cube moves along x each frame of the first ten.
STEP = 4

app:set_script_loading_finish_handler(function()
    local scene = app:get_current_scene()
    local cube = scene:node_with_name("cube")
    local ground = scene:node_with_name("ground")
    local frame = 0
    scene:set_update_handler(function()
        if frame < 10 then
            cube:set_position(frame * STEP, 0, 0)
        elseif frame == 10 then
            cube:set_scale(2, 2, 2)
        elseif frame == 20 then
            ground:set_visible(false)
        end
        frame = frame + 1
    end)
end)
