// The shared identity and zero matrices reach scripts as const matrices. Their column fields
// would hand out writable references into them, so one script's change would alter the matrix
// for every later caller: a field read through a const matrix gives a copy of the column, and a
// field assignment through one is refused. Included by the generated module only; the functions
// below replace the generated accessors of the same names.
#pragma once

#include <string>

#include "engine/base/math/ar_mat44.h"
#include "engine/bindings/binding_support.h"

namespace ae {

// The matrix in argument 1, or null after the self error has been logged.
template <class Matrix>
Matrix* field_owner(lua_State* state, const char* field) {
    auto* self = static_cast<Matrix*>(tolua_tousertype(state, 1, nullptr));
    if (self == nullptr) {
        const std::string message = std::string("invalid 'self' in accessing variable '") + field + "'";
        report_binding_error(state, message.c_str(), nullptr);
    }
    return self;
}

template <class Matrix, class Column>
int read_column_field(lua_State* state, Column Matrix::*column, const char* field, const char* const_matrix_type,
                      const char* column_type) {
    Matrix* self = field_owner<Matrix>(state, field);
    if (self == nullptr) return 1;
    if (holds_const_object(state, 1, const_matrix_type)) {
        push_script_copy(state, self->*column, column_type);
    } else {
        push_field_reference(state, 1, &(self->*column), column_type);
    }
    return 1;
}

template <class Matrix, class Column>
int write_column_field(lua_State* state, Column Matrix::*column, const char* field, const char* const_matrix_type,
                       const char* column_type) {
    Matrix* self = field_owner<Matrix>(state, field);
    if (self == nullptr) return 1;
    tolua_Error error{};
    if (holds_const_object(state, 1, const_matrix_type)) {
        error.index = 1;
        error.type = const_matrix_type;
        return report_binding_error(state, "#vinvalid type in variable assignment.", &error);
    }
    if (tolua_isvaluenil(state, 2, &error) || !tolua_isusertype(state, 2, column_type, 0, &error)) {
        return report_binding_error(state, "#vinvalid type in variable assignment.", &error);
    }
    self->*column = *static_cast<Column*>(tolua_tousertype(state, 2, nullptr));
    return 0;
}

}  // namespace ae

#define AE_MAT44_COLUMN_FIELD(field)                                                                      \
    static int tolua_get_ae__ARMat44_##field(lua_State* state) {                                          \
        return ::ae::read_column_field(state, &::ae::ARMat44::field, #field, "const ae::ARMat44", "ae::ARVec4"); \
    }                                                                                                     \
    static int tolua_set_ae__ARMat44_##field(lua_State* state) {                                          \
        return ::ae::write_column_field(state, &::ae::ARMat44::field, #field, "const ae::ARMat44", "ae::ARVec4"); \
    }

#define TOLUA_DISABLE_tolua_get_ae__ARMat44_x
#define TOLUA_DISABLE_tolua_set_ae__ARMat44_x
#define TOLUA_DISABLE_tolua_get_ae__ARMat44_y
#define TOLUA_DISABLE_tolua_set_ae__ARMat44_y
#define TOLUA_DISABLE_tolua_get_ae__ARMat44_z
#define TOLUA_DISABLE_tolua_set_ae__ARMat44_z
#define TOLUA_DISABLE_tolua_get_ae__ARMat44_w
#define TOLUA_DISABLE_tolua_set_ae__ARMat44_w
AE_MAT44_COLUMN_FIELD(x)
AE_MAT44_COLUMN_FIELD(y)
AE_MAT44_COLUMN_FIELD(z)
AE_MAT44_COLUMN_FIELD(w)
