#include "expr/program.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "expr/builtin_functions.h"
#include "expr/evaluator.h"

namespace kelvorin::expr {

namespace {

// Postfix operations on a value stack. Suffix C: the right operand is the
// constant of the instruction; prefix C: the left operand is. Suffix V /
// prefix V: the same with the independent variable. Var...: pushes the
// variable combined with the instruction's constant.
enum class Op : std::uint8_t {
    Const, Var, Param,
    Add, Sub, Mul, Div, Mod, Pow, Neg,
    AddC, SubC, MulC, DivC, ModC, PowC, Square, Cube,
    CSub, CDiv, CMod, CPow,
    AddV, SubV, MulV, DivV, VSub, VDiv,
    VarAddC, VarSubC, VarMulC, VarDivC, VarPowC, VarSquare, VarCube,
    Sin, Cos, Exp, Sqrt, Abs,
    Call1, Call2, Call3,
    Return,
};

struct Instruction {
    Op op;
    std::uint8_t code;  // Param: parameter number; Call: function code
    double value;       // the constant operand
};

constexpr int kLocalStack = 64;

}  // namespace

class CompiledProgram {
public:
    std::vector<Instruction> code;
    int max_depth = 0;
};

namespace {

class Builder {
public:
    explicit Builder(CompiledProgram& program) : program_(program) {}

    bool emit(const ExpressionNode* node, int level) {
        if (!node || level > kMaxTreeDepth) return false;
        switch (node->kind) {
        case NodeKind::Constant: push(Op::Const, 0, node->value); return true;
        case NodeKind::Variable: push(Op::Var); return true;
        case NodeKind::Parameter: push(Op::Param, node->subcode); return true;
        case NodeKind::Negate:
            if (node->left || !emit(node->right, level + 1)) return false;
            add(Op::Neg, 0, 0.0, 0);
            return true;
        case NodeKind::Call: return emit_call(node, level);
        case NodeKind::Add:
        case NodeKind::Subtract:
        case NodeKind::Multiply:
        case NodeKind::Divide:
        case NodeKind::Modulo:
        case NodeKind::Power: return emit_binary(node, level);
        default: return false;
        }
    }

private:
    void add(Op op, std::uint8_t code, double value, int depth_change) {
        program_.code.push_back({op, code, value});
        depth_ += depth_change;
        if (depth_ > program_.max_depth) program_.max_depth = depth_;
    }
    void push(Op op, std::uint8_t code = 0, double value = 0.0) { add(op, code, value, 1); }

    bool emit_call(const ExpressionNode* node, int level) {
        int count = 0;
        for (const ExpressionNode* arg = node->first_arg; arg; arg = arg->next_arg) {
            if (!emit(arg, level + 1)) return false;
            ++count;
        }
        const int code = node->subcode;
        if (count < 1 || count > 3 || count != builtin_arg_count(code)) return false;
        if (count == 1) {
            switch (static_cast<BuiltinFunction>(code)) {
            case BuiltinFunction::Sin: add(Op::Sin, 0, 0.0, 0); return true;
            case BuiltinFunction::Cos: add(Op::Cos, 0, 0.0, 0); return true;
            case BuiltinFunction::Exp: add(Op::Exp, 0, 0.0, 0); return true;
            case BuiltinFunction::Sqrt: add(Op::Sqrt, 0, 0.0, 0); return true;
            case BuiltinFunction::Abs: add(Op::Abs, 0, 0.0, 0); return true;
            default: add(Op::Call1, static_cast<std::uint8_t>(code), 0.0, 0); return true;
            }
        }
        add(count == 2 ? Op::Call2 : Op::Call3, static_cast<std::uint8_t>(code), 0.0, 1 - count);
        return true;
    }

    bool emit_binary(const ExpressionNode* node, int level) {
        const ExpressionNode* left = node->left;
        const ExpressionNode* right = node->right;
        if (!left || !right) return false;
        const NodeKind kind = node->kind;
        const bool left_const = left->kind == NodeKind::Constant;
        const bool right_const = right->kind == NodeKind::Constant;
        const bool left_var = left->kind == NodeKind::Variable;
        const bool right_var = right->kind == NodeKind::Variable;

        if (right_const) {
            const double c = right->value;
            if (left_var && kind != NodeKind::Modulo) {
                Op op = Op::VarAddC;
                switch (kind) {
                case NodeKind::Add: op = Op::VarAddC; break;
                case NodeKind::Subtract: op = Op::VarSubC; break;
                case NodeKind::Multiply: op = Op::VarMulC; break;
                case NodeKind::Divide: op = Op::VarDivC; break;
                default: op = c == 2.0 ? Op::VarSquare : c == 3.0 ? Op::VarCube : Op::VarPowC; break;
                }
                push(op, 0, c);
                return true;
            }
            if (!emit(left, level + 1)) return false;
            Op op = Op::AddC;
            switch (kind) {
            case NodeKind::Add: op = Op::AddC; break;
            case NodeKind::Subtract: op = Op::SubC; break;
            case NodeKind::Multiply: op = Op::MulC; break;
            case NodeKind::Divide: op = Op::DivC; break;
            case NodeKind::Modulo: op = Op::ModC; break;
            default: op = c == 2.0 ? Op::Square : c == 3.0 ? Op::Cube : Op::PowC; break;
            }
            add(op, 0, c, 0);
            return true;
        }
        if (left_const) {
            // The constant cannot fail, so computing the right operand first keeps the error order.
            if (!emit(right, level + 1)) return false;
            const double c = left->value;
            Op op = Op::AddC;  // addition and multiplication commute exactly
            switch (kind) {
            case NodeKind::Add: op = Op::AddC; break;
            case NodeKind::Subtract: op = Op::CSub; break;
            case NodeKind::Multiply: op = Op::MulC; break;
            case NodeKind::Divide: op = Op::CDiv; break;
            case NodeKind::Modulo: op = Op::CMod; break;
            default: op = Op::CPow; break;
            }
            add(op, 0, c, 0);
            return true;
        }
        if (right_var && kind != NodeKind::Modulo && kind != NodeKind::Power) {
            if (!emit(left, level + 1)) return false;
            const Op op = kind == NodeKind::Add        ? Op::AddV
                          : kind == NodeKind::Subtract ? Op::SubV
                          : kind == NodeKind::Multiply ? Op::MulV
                                                       : Op::DivV;
            add(op, 0, 0.0, 0);
            return true;
        }
        if (left_var && kind != NodeKind::Modulo && kind != NodeKind::Power) {
            if (!emit(right, level + 1)) return false;
            const Op op = kind == NodeKind::Add        ? Op::AddV
                          : kind == NodeKind::Subtract ? Op::VSub
                          : kind == NodeKind::Multiply ? Op::MulV
                                                       : Op::VDiv;
            add(op, 0, 0.0, 0);
            return true;
        }
        if (!emit(left, level + 1) || !emit(right, level + 1)) return false;
        Op op = Op::Add;
        switch (kind) {
        case NodeKind::Add: op = Op::Add; break;
        case NodeKind::Subtract: op = Op::Sub; break;
        case NodeKind::Multiply: op = Op::Mul; break;
        case NodeKind::Divide: op = Op::Div; break;
        case NodeKind::Modulo: op = Op::Mod; break;
        default: op = Op::Pow; break;
        }
        add(op, 0, 0.0, -1);
        return true;
    }

    CompiledProgram& program_;
    int depth_ = 0;
};

bool fail(const EvaluationContext& context, const char* text) {
    show_evaluation_message(context, text);
    return false;
}

bool run(const Instruction* ip, double* stack, double v, double& result, const EvaluationContext& context) {
    double* top = stack - 1;
    for (;; ++ip) {
        switch (ip->op) {
        case Op::Const: *++top = ip->value; break;
        case Op::Var: *++top = v; break;
        case Op::Param:
            ++top;
            if (!read_parameter(ip->code, *top, context)) return false;
            break;
        case Op::Add: top[-1] = top[-1] + top[0]; --top; break;
        case Op::Sub: top[-1] = top[-1] - top[0]; --top; break;
        case Op::Mul: top[-1] = top[-1] * top[0]; --top; break;
        case Op::Div:
            if (top[0] == 0.0) return fail(context, "Attempted division by zero");
            top[-1] = top[-1] / top[0];
            --top;
            break;
        case Op::Mod:
            if (top[0] == 0.0) return fail(context, "Modulo 0 attempted");
            top[-1] = std::fmod(top[-1], top[0]);
            --top;
            break;
        case Op::Pow: top[-1] = evaluation_power(top[-1], top[0]); --top; break;
        case Op::Neg: *top = -*top; break;
        case Op::AddC: *top = *top + ip->value; break;
        case Op::SubC: *top = *top - ip->value; break;
        case Op::MulC: *top = *top * ip->value; break;
        case Op::DivC:
            if (ip->value == 0.0) return fail(context, "Attempted division by zero");
            *top = *top / ip->value;
            break;
        case Op::ModC:
            if (ip->value == 0.0) return fail(context, "Modulo 0 attempted");
            *top = std::fmod(*top, ip->value);
            break;
        case Op::PowC: *top = std::pow(*top, ip->value); break;
        case Op::Square: *top = *top * *top; break;
        case Op::Cube: *top = *top * *top * *top; break;
        case Op::CSub: *top = ip->value - *top; break;
        case Op::CDiv:
            if (*top == 0.0) return fail(context, "Attempted division by zero");
            *top = ip->value / *top;
            break;
        case Op::CMod:
            if (*top == 0.0) return fail(context, "Modulo 0 attempted");
            *top = std::fmod(ip->value, *top);
            break;
        case Op::CPow: *top = evaluation_power(ip->value, *top); break;
        case Op::AddV: *top = *top + v; break;
        case Op::SubV: *top = *top - v; break;
        case Op::MulV: *top = *top * v; break;
        case Op::DivV:
            if (v == 0.0) return fail(context, "Attempted division by zero");
            *top = *top / v;
            break;
        case Op::VSub: *top = v - *top; break;
        case Op::VDiv:
            if (*top == 0.0) return fail(context, "Attempted division by zero");
            *top = v / *top;
            break;
        case Op::VarAddC: *++top = v + ip->value; break;
        case Op::VarSubC: *++top = v - ip->value; break;
        case Op::VarMulC: *++top = v * ip->value; break;
        case Op::VarDivC:
            if (ip->value == 0.0) return fail(context, "Attempted division by zero");
            *++top = v / ip->value;
            break;
        case Op::VarPowC: *++top = std::pow(v, ip->value); break;
        case Op::VarSquare: *++top = v * v; break;
        case Op::VarCube: *++top = v * v * v; break;
        case Op::Sin: *top = std::sin(*top); break;
        case Op::Cos: *top = std::cos(*top); break;
        case Op::Exp: *top = std::exp(*top); break;
        case Op::Sqrt:
            if (*top < 0.0) return fail(context, "Attempt to take square root of negative number");
            *top = std::sqrt(*top);
            break;
        case Op::Abs: *top = std::fabs(*top); break;
        case Op::Call1:
            if (!evaluate_call(ip->code, top[0], 0.0, 0.0, top[0], context)) return false;
            break;
        case Op::Call2:
            if (!evaluate_call(ip->code, top[-1], top[0], 0.0, top[-1], context)) return false;
            --top;
            break;
        case Op::Call3:
            if (!evaluate_call(ip->code, top[-2], top[-1], top[0], top[-2], context)) return false;
            top -= 2;
            break;
        case Op::Return: result = *top; return true;
        }
    }
}

}  // namespace

void CompiledProgramDeleter::operator()(CompiledProgram* program) const { delete program; }

std::unique_ptr<CompiledProgram, CompiledProgramDeleter> build_program(const ExpressionNode* root) {
    if (!root) return nullptr;
    std::unique_ptr<CompiledProgram, CompiledProgramDeleter> program(new (std::nothrow) CompiledProgram);
    if (!program) return nullptr;
    try {
        Builder builder(*program);
        if (!builder.emit(root, 1)) return nullptr;
        program->code.push_back({Op::Return, 0, 0.0});
    } catch (const std::bad_alloc&) {
        return nullptr;  // the evaluator walks the tree instead
    }
    return program;
}

bool run_program(const CompiledProgram& program, double variable, double& result, const EvaluationContext& context) {
    if (program.max_depth <= kLocalStack) {
        std::array<double, kLocalStack> stack;
        return run(program.code.data(), stack.data(), variable, result, context);
    }
    std::vector<double> stack(static_cast<std::size_t>(program.max_depth));
    return run(program.code.data(), stack.data(), variable, result, context);
}

}  // namespace kelvorin::expr
