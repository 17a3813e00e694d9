/*
 * Flattens an expression tree into a postfix instruction list once, then runs that list for each
 * value of the independent variable. Builder walks the tree depth-first. It picks special
 * instructions when an operand is a constant or the variable, and it counts the stack depth into
 * max_depth. join_terms then fuses neighbouring pairs, and build_program appends the final Return.
 * run_program supplies a stack of max_depth + 1 slots, on the frame or on the heap, and run
 * executes the list with the top value held in a local, reporting errors through fail.
 */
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
    // Polynomial terms: push v*c, (v*v)*c, (v*v*v)*c, or add them to the top.
    VarSquareMulC, VarCubeMulC, AddVarMulC, AddVarSquareMulC, AddVarCubeMulC,
    // A scaled top added to the value below it: below + top*c, below + top/c.
    MulCAdd, DivCAdd,
    VarSin, VarCos,  // push sin(v), cos(v)
    Sin, Cos, Exp, Sqrt, Abs,
    Call1, Call2, Call3,
    Return,
};

// One step of the program; the builder fills only the fields its Op reads and leaves the others 0.
struct Instruction {
    Op op;
    std::uint8_t code;  // Param: parameter number; Call: function code
    double value;       // the constant operand
};

// A program whose max_depth is below this runs on a stack array in run_program's frame; a deeper
// one gets a heap vector.
constexpr int kLocalStack = 64;

}  // namespace

// Owned through CompiledProgramDeleter. After build_program succeeds, code ends with Return.
// max_depth is the most values the builder counted on the stack; join_terms leaves it unchanged,
// and fused code never needs more.
class CompiledProgram {
public:
    std::vector<Instruction> code;
    int max_depth = 0;
};

namespace {

// Emits instructions in post order. After any false return the half-built code stays behind, and
// build_program drops the whole program.
class Builder {
public:
    explicit Builder(CompiledProgram& program) : program_(program) {}

    // level starts at 1 and grows by one per nesting, so refusing levels above kMaxTreeDepth
    // bounds the recursion. A null node, a Negate with a left operand and any kind not listed are
    // refused.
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
    // depth_change is the net stack effect: +1 for a push, 0 for an operation that replaces the
    // top, -1 for a binary operation, 1 - count for a call. Example: A+B emits a push (1), a push
    // (2) and Add (1), so max_depth becomes 2.
    void add(Op op, std::uint8_t code, double value, int depth_change) {
        program_.code.push_back({op, code, value});
        depth_ += depth_change;
        if (depth_ > program_.max_depth) program_.max_depth = depth_;
    }
    void push(Op op, std::uint8_t code = 0, double value = 0.0) { add(op, code, value, 1); }

    // Arguments are emitted first and in order, so at run time each argument's checks come before
    // the function's own. The count must match builtin_arg_count. Five one-argument functions get
    // their own instructions; the rest go through Call1, Call2 or Call3 with the function code in
    // code.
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
        // Two arguments leave one value, a depth change of -1; three leave one, a change of -2.
        add(count == 2 ? Op::Call2 : Op::Call3, static_cast<std::uint8_t>(code), 0.0, 1 - count);
        return true;
    }

    // Picks a form by operand kind, tested in this order: constant right, constant left, variable
    // right, variable left, then the general form. Example: X^2 becomes one VarSquare, and
    // (P1+1)*3 becomes Param, AddC 1, MulC 3.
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
            // No instruction joins the variable with a constant remainder, so X%c goes through Var
            // and then ModC.
            if (left_var && kind != NodeKind::Modulo) {
                Op op = Op::VarAddC;
                switch (kind) {
                case NodeKind::Add: op = Op::VarAddC; break;
                case NodeKind::Subtract: op = Op::VarSubC; break;
                case NodeKind::Multiply: op = Op::VarMulC; break;
                case NodeKind::Divide: op = Op::VarDivC; break;
                // Exponents of exactly 2 and 3 become multiplications; any other constant exponent
                // uses std::pow.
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
            // A constant base goes through evaluation_power, as the general Pow does, whereas a
            // constant exponent uses std::pow.
            default: op = Op::CPow; break;
            }
            add(op, 0, c, 0);
            return true;
        }
        // Modulo and Power have no variable forms, so they fall through to the general form.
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
            // With the variable on the left the order matters: VSub and VDiv compute v - top and v
            // / top, while addition and multiplication reuse AddV and MulV.
            const Op op = kind == NodeKind::Add        ? Op::AddV
                          : kind == NodeKind::Subtract ? Op::VSub
                          : kind == NodeKind::Multiply ? Op::MulV
                                                       : Op::VDiv;
            add(op, 0, 0.0, 0);
            return true;
        }
        // General form: both operands go on the stack, and the binary operation pops one of them.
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

// Shows the message and returns false, so a failing check can return this result directly.
bool fail(const EvaluationContext& context, const Message& message) {
    show_evaluation_message(context, message);
    return false;
}

// Joins neighbouring instructions into one where the pair is a polynomial
// term; the operations and their order stay exactly those of the pair.
void join_terms(std::vector<Instruction>& code) {
    // Single pass. A fused instruction stays as joined.back() and can fuse again with the next
    // one. Example: P1+X^2*3 is built as Param, VarSquare, MulC 3, Add, Return and ends as Param,
    // AddVarSquareMulC 3, Return.
    std::vector<Instruction> joined;
    joined.reserve(code.size());
    for (const Instruction& next : code) {
        if (!joined.empty()) {
            Instruction& last = joined.back();
            if (last.op == Op::Var) {
                Op fused = Op::Var;
                switch (next.op) {
                case Op::AddC: fused = Op::VarAddC; break;
                case Op::SubC: fused = Op::VarSubC; break;
                case Op::MulC: fused = Op::VarMulC; break;
                case Op::DivC: fused = Op::VarDivC; break;
                case Op::PowC: fused = Op::VarPowC; break;
                case Op::Square: fused = Op::VarSquare; break;
                case Op::Cube: fused = Op::VarCube; break;
                case Op::Sin: fused = Op::VarSin; break;
                case Op::Cos: fused = Op::VarCos; break;
                default: break;
                }
                if (fused != Op::Var) {
                    // The pair pushes v and then applies the next operation; the fused form does
                    // both and keeps that operation's constant.
                    last = {fused, 0, next.value};
                    continue;
                }
            }
            if (next.op == Op::MulC && (last.op == Op::VarSquare || last.op == Op::VarCube)) {
                last = {last.op == Op::VarSquare ? Op::VarSquareMulC : Op::VarCubeMulC, 0, next.value};
                continue;
            }
            // The pair's net effect, one pop, is kept, and the multiply or divide still happens
            // before the add.
            if (next.op == Op::Add && (last.op == Op::MulC || last.op == Op::DivC)) {
                last.op = last.op == Op::MulC ? Op::MulCAdd : Op::DivCAdd;
                continue;
            }
            // A term that is pushed and then added becomes one instruction that adds to the top
            // without pushing.
            if (next.op == Op::Add &&
                (last.op == Op::VarMulC || last.op == Op::VarSquareMulC || last.op == Op::VarCubeMulC)) {
                last.op = last.op == Op::VarMulC         ? Op::AddVarMulC
                          : last.op == Op::VarSquareMulC ? Op::AddVarSquareMulC
                                                         : Op::AddVarCubeMulC;
                continue;
            }
        }
        joined.push_back(next);
    }
    code.swap(joined);
}

// A built-in function of the one, two or three values on top of the stack;
// its value replaces them in `top`.
inline bool call_function(const Instruction& instruction, double*& below, double& top,
                          const EvaluationContext& context) {
    // below is a reference, so the pops done here move run's stack pointer. Arguments arrive in
    // source order: for Call3 the first is below[-1], the second below[0] and the third top.
    switch (instruction.op) {
    case Op::Call1: return evaluate_call(instruction.code, top, 0.0, 0.0, top, context);
    case Op::Call2: {
        const double a = *below--;
        return evaluate_call(instruction.code, a, top, 0.0, top, context);
    }
    default: {
        const double a = below[-1];
        const double b = below[0];
        below -= 2;
        return evaluate_call(instruction.code, a, b, top, top, context);
    }
    }
}

// The operations of run(): each family is written once; its members
// differ only in where the operands come from: POP (the stack below the
// top), top, C (the instruction's constant), V (the variable).
// PUSH_V first spills the top, for the members that start from V.
#define POP (*below--)
#define C (ip->value)
#define V v
// Each macro ends in break, so a case can consist of the macro alone; the PUSH_V members spill the
// old top before writing top from V.
#define PUSH_V *++below = top
#define ARITH(op, left, right) top = (left)op(right); break
// A divisor that compares equal to 0.0, including -0.0, stops the run with a message before
// dividing; a NaN divisor passes.
#define DIVIDE(left, right)                                                        \
    if ((right) == 0.0) return fail(context, msg::kDivisionByZero); \
    top = (left) / (right);                                                        \
    break
#define MODULO(left, right)                                                 \
    if ((right) == 0.0) return fail(context, msg::kModuloZero); \
    top = std::fmod((left), (right));                                       \
    break

// The top of the stack lives in `top` (a register); the values below it
// are spilled to `stack`, so most operations never touch memory.
inline bool run(const Instruction* ip, double* stack, double v, double& result, const EvaluationContext& context) {
    // There is no step limit: the loop ends only at Return or at a failing check, so every program
    // must end with Return. While d values are on the stack, top holds the last one, below points
    // at stack[d] and the others lie in stack[2..d], so indexes up to max_depth are written.
    double top = 0.0;
    double* below = stack;  // stack[0] takes the meaningless first spill
    for (;; ++ip) {
        switch (ip->op) {
        case Op::Const: *++below = top; top = ip->value; break;
        case Op::Var: *++below = top; top = v; break;
        case Op::Param:
            *++below = top;
            // read_parameter writes the parameter's value straight into top.
            if (!read_parameter(ip->code, top, context)) return false;
            break;
        case Op::Add: ARITH(+, POP, top);
        case Op::Sub: ARITH(-, POP, top);
        case Op::Mul: ARITH(*, POP, top);
        case Op::Div: DIVIDE(POP, top);
        case Op::Mod: MODULO(POP, top);
        case Op::Pow: top = evaluation_power(POP, top); break;
        case Op::Neg: top = -top; break;
        case Op::AddC: ARITH(+, top, C);
        case Op::SubC: ARITH(-, top, C);
        case Op::MulC: ARITH(*, top, C);
        case Op::DivC: DIVIDE(top, C);
        case Op::ModC: MODULO(top, C);
        case Op::PowC: top = std::pow(top, C); break;
        case Op::Square: ARITH(*, top, top);
        case Op::Cube: ARITH(*, top * top, top);
        case Op::CSub: ARITH(-, C, top);
        case Op::CDiv: DIVIDE(C, top);
        case Op::CMod: MODULO(C, top);
        case Op::CPow: top = evaluation_power(C, top); break;
        case Op::AddV: ARITH(+, top, V);
        case Op::SubV: ARITH(-, top, V);
        case Op::MulV: ARITH(*, top, V);
        case Op::DivV: DIVIDE(top, V);
        case Op::VSub: ARITH(-, V, top);
        case Op::VDiv: DIVIDE(V, top);
        case Op::VarAddC: PUSH_V; ARITH(+, V, C);
        case Op::VarSubC: PUSH_V; ARITH(-, V, C);
        case Op::VarMulC: PUSH_V; ARITH(*, V, C);
        case Op::VarDivC:
            // The divisor is checked before the variable is spilled, so a failure leaves the stack
            // untouched.
            if (C == 0.0) return fail(context, msg::kDivisionByZero);
            PUSH_V;
            ARITH(/, V, C);
        case Op::VarPowC: PUSH_V; top = std::pow(V, C); break;
        case Op::VarSquare: PUSH_V; ARITH(*, V, V);
        case Op::VarCube: PUSH_V; ARITH(*, V * V, V);
        case Op::VarSquareMulC: PUSH_V; ARITH(*, V * V, C);
        case Op::VarCubeMulC: PUSH_V; ARITH(*, V * V * V, C);
        case Op::AddVarMulC: ARITH(+, top, V * C);
        case Op::AddVarSquareMulC: ARITH(+, top, (V * V) * C);
        case Op::AddVarCubeMulC: ARITH(+, top, (V * V * V) * C);
        // POP is the left operand, so the value below the top gets the scaled top added to it.
        case Op::MulCAdd: ARITH(+, POP, top * C);
        case Op::DivCAdd:
            if (C == 0.0) return fail(context, msg::kDivisionByZero);
            ARITH(+, POP, top / C);
        case Op::VarSin: *++below = top; top = std::sin(v); break;
        case Op::VarCos: *++below = top; top = std::cos(v); break;
        case Op::Sin: top = std::sin(top); break;
        case Op::Cos: top = std::cos(top); break;
        case Op::Exp: top = std::exp(top); break;
        case Op::Sqrt:
            // Only a negative argument fails; NaN compares false here and its square root is NaN.
            if (top < 0.0) return fail(context, msg::kSquareRootOfNegativeNumber);
            top = std::sqrt(top);
            break;
        case Op::Abs: top = std::fabs(top); break;
        case Op::Call1:
        case Op::Call2:
        case Op::Call3:
            if (!call_function(*ip, below, top, context)) return false;
            break;
        // The value left on top is the value of the whole expression.
        case Op::Return: result = top; return true;
        default: __builtin_unreachable();
        }
    }
}

#undef POP
#undef C
#undef V
#undef PUSH_V
#undef ARITH
#undef DIVIDE
#undef MODULO

}  // namespace

// Defined here, where CompiledProgram is a complete type, so delete can destroy it.
void CompiledProgramDeleter::operator()(CompiledProgram* program) const { delete program; }

// Allocates without throwing and catches bad_alloc from the growing vectors, so running out of
// memory gives null rather than an exception. Return is appended before join_terms, which never
// fuses it.
std::unique_ptr<CompiledProgram, CompiledProgramDeleter> build_program(const ExpressionNode* root) {
    if (!root) return nullptr;
    std::unique_ptr<CompiledProgram, CompiledProgramDeleter> program(new (std::nothrow) CompiledProgram);
    if (!program) return nullptr;
    try {
        Builder builder(*program);
        if (!builder.emit(root, 1)) return nullptr;
        program->code.push_back({Op::Return, 0, 0.0});
        join_terms(program->code);
    } catch (const std::bad_alloc&) {
        return nullptr;  // evaluating the expression then fails with "Invalid expression"
    }
    return program;
}

bool evaluate(const CompiledExpression& expression, double variable, double& result,
              const EvaluationContext& context) {
    if (const CompiledProgram* program = expression.program()) {
        return run_program(*program, variable, result, context);
    }
    // Only a tree too deep to flatten, or one met when memory ran out, has no program.
    if (expression) return fail(context, msg::kInvalidExpression);
    // An expression that tests false fails without showing any message.
    return false;
}

bool run_program(const CompiledProgram& program, double variable, double& result, const EvaluationContext& context) {
    // One slot more than the deepest stack: the first push spills a meaningless top.
    if (program.max_depth < kLocalStack) {
        std::array<double, kLocalStack> stack;
        return run(program.code.data(), stack.data(), variable, result, context);
    }
    // A deeper program gets a heap stack of max_depth + 1 slots. Example: max_depth 63 still fits
    // the 64-slot array, while 64 takes this path.
    std::vector<double> stack(static_cast<std::size_t>(program.max_depth) + 1);
    return run(program.code.data(), stack.data(), variable, result, context);
}

}  // namespace kelvorin::expr
