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

-- Runs `produce` with every piece of output passed through `rewrite` first.
local function with_rewritten_output(rewrite, produce)
    local plain_output = output
    -- The generator's loader gives every vararg function a table `arg` of its arguments (and
    -- rewrites any other use of varargs), so the pieces are read from there.
    output = function(...)
        local pieces = {}
        for i = 1, arg.n do
            pieces[i] = rewrite(arg[i])
        end
        plain_output(unpack(pieces, 1, arg.n))
    end
    local ok, failure = pcall(produce)
    output = plain_output
    if not ok then
        error(failure, 0)
    end
end

-- Fields: the setter writes its conversion piece by piece.
local variable_supcode = classVariable.supcode
function classVariable:supcode()
    local ctype = integral_ctype(self)
    if not ctype then
        return variable_supcode(self)
    end
    with_rewritten_output(function(piece)
        if piece == 'tolua_tonumber' then
            return saturating_reader(ctype)
        end
        return piece
    end, function() variable_supcode(self) end)
end

-- `delete`: the stock binding frees whatever it is handed, including objects the engine owns
-- and objects the collector will free again later.
local function_supcode = classFunction.supcode
function classFunction:supcode(local_constructor)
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

-- A script function argument (declared `script_function`): any value but nil passes the check,
-- and the binding receives the number under which the function was kept (-1 for a non-function).
_basic['script_function'] = 'scriptfunction'
_basic_ctype.scriptfunction = 'int'
