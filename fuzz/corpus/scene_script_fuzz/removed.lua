box = scene:node_with_name("box")
lid = box:get_sub_node_by_name("lid")
scene:remove_node_by_name("box")
print(box:is_empty_node(), lid:get_name())
function after_frame()
    box:set_position(1, 2, 3)
    scene:node_with_name("ground"):add_sub_node(lid)
    print(lid:get_world_position(), scene:get_root_node():get_name())
end
