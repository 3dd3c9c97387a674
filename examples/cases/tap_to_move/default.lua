-- A box a tap moves. The scene's touch handler casts a ray from the tapped point and asks which
-- node it meets first: a tap on the box slides it 200 units to the right over half a second and
-- paints it with the case's red texture; a tap anywhere else changes nothing. The box is a thin
-- slab facing the camera, so its silhouette is centred where its centre projects.
local app = ae.ARApplicationController:shared_instance():add_application_with_name("tap_to_move")
app:add_scene_from_json("scene.json", "tap_to_move")
app:active_scene_by_name("tap_to_move")

local fm = ae.FilterManager:get_instance()
local engine = fm:create_filter("EngineFilter", "globalEngineFilter", true)
fm:connect_filter_to_camera(engine)
fm:connect_filter_to_output(engine)

local scene = app:get_current_scene()
local input = scene:get_input_controller()
local caster = input:get_ray_caster()
local box = scene:node_with_name("box")

local function move_box()
    local move = ae.TranslateMotionParam()
    move._dst_xyz = "200,0,0"
    move._duration = 500
    move._repeat_max_count = 1
    box:play_rigid_anim(move, ae.ActionPriorityConfig())
    box:get_material():set_texture("res/red.png", "s_texColor", 0)
end

input:get_touch_controller():set_update_handler(function(touch)
    if touch:get_phase_string() ~= "touch_begin" then return end
    local ray = caster:ray_from_screen(ae.ARVec2(touch.x, touch.y))
    -- Hits are keyed from 0.
    local first = caster:get_hit_result(ray, "first_hit").result[0]
    if first and first.node and first.node:get_name() == "box" then
        move_box()
    end
end)
