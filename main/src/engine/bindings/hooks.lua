-- Generation hooks for the engine's script binding modules, loaded by the generator with -L.
-- The stock output is kept; only the spots where the engine needs other behaviour are rewritten:
-- integral arguments and fields are converted with saturation instead of a bare C cast (which
-- is undefined out of range), `delete` goes through the engine's ownership check, and script
-- functions become an argument kind of their own.

local integral_bases = { int = true, short = true, long = true, char = true, unsigned = true }

-- The C type of an integral declaration ('unsigned int', 'int', ...) or nil for anything else.
local function integral_ctype(decl)
    if decl.dim ~= '' or string.find(decl.ptr, '%*') then
        return nil
    end
    local base = string.gsub(decl.type, 'const%s+', '')
    if isenum(base) then
        return 'int'
    end
    if not integral_bases[base] then
        return nil
    end
    if base == 'unsigned' then
        return 'unsigned int'
    end
    if string.find(decl.mod, 'unsigned') then
        return 'unsigned ' .. base
    end
    return base
end

local function saturating_reader(ctype)
    return '::ae::script_integer<' .. ctype .. '>'
end

-- Arguments: the declaration line reads the number and casts it; read it saturated instead.
local build_declaration = classDeclaration.builddeclaration
function classDeclaration:builddeclaration(narg, cplusplus)
    local line = build_declaration(self, narg, cplusplus)
    local ctype = integral_ctype(self)
    if ctype then
        line = string.gsub(line, 'tolua_tonumber%(', saturating_reader(ctype) .. '(')
    end
    return line
end

-- Runs `produce` with the global `name` replaced by what `replace` makes of it, then puts the
-- original back (also when `produce` fails).
local function with_global(name, replace, produce)
    local plain = _G[name]
    _G[name] = replace(plain)
    local ok, failure = pcall(produce)
    _G[name] = plain
    if not ok then
        error(failure, 0)
    end
end

-- Runs `produce` with every piece of output passed through `rewrite` first.
local function with_rewritten_output(rewrite, produce)
    with_global('output', function(plain_output)
        -- The generator's loader gives every vararg function a table `arg` of its arguments (and
        -- rewrites any other use of varargs), so the pieces are read from there.
        return function(...)
            local pieces = {}
            for i = 1, arg.n do
                pieces[i] = rewrite(arg[i])
            end
            plain_output(unpack(pieces, 1, arg.n))
        end
    end, produce)
end

-- Fields. An integral setter writes its conversion piece by piece. A field of class type held
-- inside its object is pushed as a reference that keeps the object alive (and is cut off with
-- it), instead of a bare pointer into memory the collector may free.
-- The self error names a function or field as scripts know it, so one bound under another name
-- ('get_case_vm @ get_script_vm') is reported by its script name; operators keep the name of their
-- operator function.
local function with_script_name_in_self_error(item, produce)
    if item.lname == nil or item.lname == item.name or string.find(item.name, '^operator') then
        return produce()
    end
    with_global('output_error_hook', function(plain_hook)
        return function(format, name)
            if name == item.name and string.find(format, "invalid 'self'", 1, true) then
                name = item.lname
            end
            return plain_hook(format, name)
        end
    end, produce)
end

local variable_supcode = classVariable.supcode
function classVariable:supcode()
    with_script_name_in_self_error(self, function() self:_supcode_with_engine_conversions() end)
end

function classVariable:_supcode_with_engine_conversions()
    local ctype = integral_ctype(self)
    local part_of_object = self:inclass() and not isbasic(self.type) and self.ptr == ''
        and not string.find(self.mod, 'static')
    if not ctype and not part_of_object then
        return variable_supcode(self)
    end
    -- The corners `_p1`..`_p8` of an OBB are its corner array read as vectors (geometry_bindings.h).
    local corner_fields = self:inclass() and self.parent.type == 'ae::OBB'
    with_rewritten_output(function(piece)
        if corner_fields then
            piece = string.gsub(piece, 'self%->_p(%d)', '::ae::obb_corner(self,%1)')
        end
        if ctype and piece == 'tolua_tonumber' then
            return saturating_reader(ctype)
        elseif part_of_object and piece == 'tolua_pushusertype' then
            return '::ae::push_field_reference'
        elseif part_of_object and string.find(piece, '^%(tolua_S,%(void%*%)&') then
            return '(tolua_S,1,' .. string.sub(piece, 10)
        end
        return piece
    end, function() variable_supcode(self) end)
end

-- A nested map read from a key-value map is a reference into it: it keeps the outer map alive
-- and is cut off as soon as the outer map replaces that entry, which frees it.
local function map_reference_rewrite(self)
    if not self:inclass() or self.parent.type ~= 'ae::MapData' then
        return nil
    end
    if self.name == 'get_map_data' then
        return function(piece)
            if piece == 'tolua_pushusertype' then
                return '::ae::push_field_reference'
            elseif string.find(piece, '^%(tolua_S,%(void%*%)tolua_ret') then
                return '(tolua_S,1,' .. string.sub(piece, 10)
            end
            return piece
        end
    end
    if string.find(self.name, '^put_') then
        return function(piece)
            if string.find(piece, 'self%->put_') then
                return '::ae::detach_field_references(tolua_S,1,self->get_map_data(key)); ' .. piece
            end
            return piece
        end
    end
    return nil
end

-- An application's setter that keeps a script function: the number is only valid in the calling
-- VM, so the setter runs only when the application is bound to that VM (application_handlers.h).
local function handler_setter_rewrite(self)
    if not self:inclass() or self.parent.type ~= 'ae::ARApplication' then
        return nil
    end
    local takes_function = false
    for _, argument in ipairs(self.args) do
        if argument.type == 'script_function' then takes_function = true end
    end
    if not takes_function then
        return nil
    end
    local call = 'self->' .. self.name
    return function(piece)
        if piece == call then
            return 'if (::ae::accepts_handler_from(tolua_S,self,"' .. self.lname .. '")) ' .. piece
        end
        return piece
    end
end

-- The filter manager can be released and made anew while scripts hold it: its methods take their
-- self through a conversion that first cuts off a released manager, and get_instance remembers
-- what it handed out (filter_manager_bindings.h).
local function filter_manager_rewrite(self)
    if not self:inclass() or self.parent.type ~= 'ae::FilterManager' then
        return nil
    end
    local converting_self = false
    return function(piece)
        if piece == 'self = ' then
            converting_self = true
        elseif converting_self and piece == 'tolua_tousertype' then
            converting_self = false
            return '::ae::filter_manager_self'
        elseif piece == 'tolua_pushusertype' then
            return '::ae::push_filter_manager'
        end
        return piece
    end
end

-- Scenes, nodes, cameras, materials, entities, components, sessions and their controllers can die
-- while scripts hold them: a binding that takes one (as self or as an argument) first cuts off the
-- userdata of any that is gone (live_wrapper_bindings.h), at the top of its body, before the
-- argument checks.
local wrapper_types = {
    ['ae::ARNode'] = true, ['ae::ARCamera'] = true, ['ae::ARScene'] = true, ['ae::ARMaterial'] = true,
    ['ae::Entity'] = true, ['ae::BaseComponent'] = true,
    ['ae::ARMediaSession'] = true, ['ae::ARAnimationSession'] = true,
    ['ae::ARMediaController'] = true, ['ae::ARAnimationController'] = true,
}

-- The scene's input controller and its parts go with the scene.
for _, name in ipairs({ 'ae::InputController', 'ae::TouchController', 'ae::GestureController', 'ae::RayCaster',
                        'ae::Joystick' }) do
    wrapper_types[name] = true
end

local function takes_wrapper(self)
    if self:inclass() and wrapper_types[self.parent.type] then
        return true
    end
    -- The key-value functions serve every wrapper whose script base is KVC.
    if self:inclass() and self.parent.type == 'ae::KVC' then
        return true
    end
    for _, argument in ipairs(self.args) do
        if wrapper_types[string.gsub(argument.type, 'const%s+', '')] then return true end
    end
    return false
end

local function with_live_wrapper_sweep(self, produce)
    if not takes_wrapper(self) then
        return produce()
    end
    local opened = false
    with_rewritten_output(function(piece)
        if not opened and piece == '{' then
            opened = true
            return '{\n ::ae::cut_off_dead_wrappers(tolua_S);'
        end
        return piece
    end, produce)
end

-- The containers of `std`: indexing checks the index against the size (a miss is logged and
-- reads or writes nothing) and appending stops at a size cap (container_bindings.h).
local function container_rewrite(self)
    if not self:inclass() or not string.find(self.parent.type, '^std::vector<') then
        return nil
    end
    local guard
    if self.name == 'operator[]' or self.name == 'operator&[]' then
        guard = ' if (!::ae::script_index_in_range(*self,index)) return 0;'
    elseif self.name == 'push_back' or self.name == 'emplace_back' then
        guard = ' if (!::ae::script_container_may_grow(*self)) return 0;'
    else
        return nil
    end
    return function(piece)
        if string.find(piece, "if (!self) tolua_error", 1, true) then
            return piece .. '\n#endif\n' .. guard .. '\n#ifndef TOLUA_RELEASE\n'
        end
        return piece
    end
end

-- `delete`: the stock binding frees whatever it is handed, including objects the engine owns
-- and objects the collector will free again later.
local function_supcode = classFunction.supcode
function classFunction:supcode(local_constructor)
    with_live_wrapper_sweep(self, function()
        with_script_name_in_self_error(self, function() self:_supcode_with_engine_rules(local_constructor) end)
    end)
end

-- The package (binding module) an item belongs to.
local function package_name(item)
    while item.parent do item = item.parent end
    return item.name
end

-- The physics module: physics objects die with their entity or scene while scripts keep them, so
-- every self (and every body argument) is taken through a conversion that answers null for one
-- that is gone, and every call goes to a free function of physics_script_calls.h, which takes the
-- self first and a body argument as a pointer (null when gone) and checks the values first.
local function physics_call_rewrite(self)
    if not self:inclass() or package_name(self) ~= 'physics' then
        return nil
    end
    local body_arguments = {}
    for _, argument in ipairs(self.args) do
        if argument.type == 'ae::ARPhysicsBody' then body_arguments['*' .. argument.name] = argument.name end
    end
    local call = 'self->' .. self.name
    local converting_self, opening_call, first_argument = false, false, false
    return function(piece)
        if piece == 'self = ' then
            converting_self = true
        elseif converting_self and piece == 'tolua_tousertype' then
            converting_self = false
            return '::ae::physics_script::live_self<' .. self.parent.type .. '>'
        elseif string.find(piece, '^%s*ae::ARPhysicsBody%* ') then
            return (string.gsub(piece, 'tolua_tousertype', '::ae::physics_script::live_body'))
        elseif piece == call then
            opening_call = true
            return '::ae::physics_script::' .. self.name .. '(self'
        elseif opening_call and piece == '(' then
            opening_call, first_argument = false, true
            return ''
        elseif first_argument and piece ~= '' then
            first_argument = false
            if piece ~= ');' then return ',' .. (body_arguments[piece] or piece) end
        elseif body_arguments[piece] then
            return body_arguments[piece]
        end
        return piece
    end
end

function classFunction:_supcode_with_engine_rules(local_constructor)
    local rewrite = map_reference_rewrite(self) or handler_setter_rewrite(self) or filter_manager_rewrite(self)
        or container_rewrite(self) or physics_call_rewrite(self)
    if rewrite then
        with_rewritten_output(rewrite, function() function_supcode(self, local_constructor) end)
        return
    end
    if self.name == 'new' and self:inclass() then
        -- The generator writes the `new_local` twin from inside the same call; only the plain
        -- `new` keeps its object until the state closes.
        local in_local = local_constructor
        with_rewritten_output(function(piece)
            if type(piece) == 'string' and string.find(piece, '^tolua_[%w_]+_new%d+') then
                in_local = string.find(piece, '_local$') ~= nil
            end
            if in_local then
                return piece
            end
            return (string.gsub(piece, 'Mtolua_new%(', 'AE_SCRIPT_NEW_KEPT('))
        end, function() function_supcode(self, local_constructor) end)
        return
    end
    if self.name ~= 'delete' or not self:inclass() then
        return function_supcode(self, local_constructor)
    end
    with_rewritten_output(function(piece)
        if piece == '  Mtolua_delete(self);' then
            return '  ::ae::delete_script_object(tolua_S, self, "' .. self.parent.type .. '");'
        end
        return piece
    end, function() function_supcode(self, local_constructor) end)
end

-- Script value arguments (see binding_support.h): any value but nil passes the check. A
-- `script_function` reaches the binding as the number under which the function was kept, a
-- `script_table` as a map converted from the table, owned by the binding.
_basic['script_function'] = 'scriptfunction'
_basic_ctype.scriptfunction = 'int'
_basic['script_table'] = 'scripttable'
_basic_ctype.scripttable = 'script_table'
-- A `script_map` result reaches the script as a new table made from the map.
_basic['script_map'] = 'scriptmap'
_basic_ctype.scriptmap = 'const script_map&'

-- The user types are registered in a fixed order (the generator would follow its hash table):
-- the module's own types first, in the order below, then any others by name.
local usertype_order = {
    'ae::LuaJsonParser', 'ae::LuaHandler', 'ae::AREngineConfigs', 'ae::ARVec4', 'ae::MapData', 'ae::ARVec2',
    'ae::ARMat44', 'ae::ARVec3', 'ae::SharedPreference', 'ae::ARScene', 'ARLuaTable', 'ae::GestureEvent',
    'Singleton<ARApplicationController>', 'ae::ARMat22', 'ae::ARApplicationController', 'ae::cJSON',
    'ae::ARMat33', 'ae::ARFaceDataHandler', 'ae::LandMark', 'ae::ARApplication', 'ae::LuaUtils', 'ae::ARQuat',
    'ae::FilterManager', 'ae::TouchEvent', 'ae::ARScriptVM', 'ae::KVC',
}

-- Modules that keep an order of their own.
local module_usertype_orders = {
    physics = {
        'ae::ARPhysicsBody', 'ae::ARNode', 'ae::ARVec2', 'ae::ARApplication', 'ae::KVC', 'ae::ARVec3', 'ARLuaTable',
        'ae::ARPhysicsWorld', 'ae::ARScene',
    },
}

local function ordered_usertypes(types, module)
    local ordered, listed = {}, {}
    for _, name in ipairs(module_usertype_orders[module] or usertype_order) do
        listed[name] = true
        if types[name] then table.insert(ordered, name) end
    end
    local rest = {}
    for key in pairs(types) do
        if not listed[key] then table.insert(rest, key) end
    end
    table.sort(rest)
    for _, key in ipairs(rest) do table.insert(ordered, key) end
    return ordered
end

local package_preamble = classPackage.preamble
function classPackage:preamble()
    with_global('foreach', function(plain_foreach)
        return function(t, f)
            if t ~= _usertype then
                return plain_foreach(t, f)
            end
            for _, key in ipairs(ordered_usertypes(t, self.name)) do f(key, t[key]) end
        end
    end, function() package_preamble(self) end)
end
