#include "expr/constant_folding.h"

#include <cmath>
#include <cstdint>

#include "expr/builtin_functions.h"
#include "expr/higher_functions.h"

namespace kelvorin::expr {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

bool is_constant(const ExpressionNode* node) { return node && node->kind == NodeKind::Constant; }

void make_constant(ExpressionNode* node, double value) {
    free_expression(node->left);
    free_expression(node->right);
    node->left = nullptr;
    node->right = nullptr;
    node->kind = NodeKind::Constant;
    node->value = value;
}

// Truncation toward zero into 32 bits for the compile-time '%'.
std::int32_t truncate_to_int32(double value) {
    // Decision: operands outside the 32-bit range are clamped to it (NaN gives 0).
    if (std::isnan(value)) return 0;
    if (value <= -2147483648.0) return INT32_MIN;
    if (value >= 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

// An elliptic routine at compile time: its messages pass on; a failure
// fails the compilation with its own message instead of giving a value.
template <typename Routine>
bool fold_elliptic(FoldContext& context, double& value, Routine routine) {
    // The routine's messages are held until its outcome is known.
    MessageLog capture;
    value = 0.0;
    const bool ok = routine(capture);
    if (!ok) {
        // A failed elliptic integral has no value: the compilation fails with its message.
        context.error = CompileError::AlreadyShown;
        context.failure.reset();
        if (!capture.entries().empty()) context.failure = capture.entries().back().message;
        return false;
    }
    capture.pass_on(context.messages);
    return true;
}

// Computes a function of constant arguments; false leaves the node a Call.
bool fold_function(BuiltinFunction code, double a, double b, double c, double& value, FoldContext& context) {
    auto fail = [&](CompileError error) {
        context.error = error;
        return false;
    };
    using F = BuiltinFunction;
    switch (code) {
    // Decision: no domain check while folding these; the library's NaN or infinity becomes the constant.
    case F::Acos: value = std::acos(a); return true;
    case F::Asin: value = std::asin(a); return true;
    case F::Atan: value = std::atan(a); return true;
    case F::Cos: value = std::cos(a); return true;
    case F::Sin: value = std::sin(a); return true;
    case F::Tan: value = std::tan(a); return true;
    case F::Exp: value = std::exp(a); return true;
    case F::Cosh: value = std::cosh(a); return true;
    case F::Sinh: value = std::sinh(a); return true;
    case F::Tanh: value = std::tanh(a); return true;
    case F::Abs: value = std::fabs(a); return true;
    case F::Log:
        if (a <= 0.0) return fail(CompileError::LogOfNonPositive);
        value = std::log(a);
        return true;
    case F::Log10:
        if (a <= 0.0) return fail(CompileError::LogOfNonPositive);
        value = std::log10(a);
        return true;
    case F::Sqrt:
        if (a < 0.0) return fail(CompileError::SqrtOfNegative);
        value = std::sqrt(a);
        return true;
    case F::Deg: value = a * 57.29577951308232; return true;
    case F::Rad: value = a * 0.0174532925199433; return true;
    case F::Cot: {
        if (std::fabs(std::fmod(a, kHalfPi)) < 1e-10) {
            value = 0.0;
            return true;
        }
        const double t = std::tan(a);
        if (t == 0.0) return fail(CompileError::CotInfinite);
        value = 1.0 / t;
        return true;
    }
    case F::Sec: {
        const double cosine = std::cos(a);
        if (cosine == 0.0) return fail(CompileError::SecInfinite);
        value = 1.0 / cosine;
        return true;
    }
    case F::Csc: {
        const double sine = std::sin(a);
        if (sine == 0.0) return fail(CompileError::CscInfinite);
        value = 1.0 / sine;
        return true;
    }
    case F::Hav: value = (1.0 - std::cos(a)) * 0.5; return true;
    case F::Normal: value = std::exp(a * a * -0.5) * 0.39894228034270457; return true;
    case F::Max: value = b > a ? b : a; return true;
    case F::Min: value = b >= a ? a : b; return true;
    case F::Step: value = b >= a ? 1.0 : 0.0; return true;
    case F::Pulse: value = (a <= b && b <= c) ? 1.0 : 0.0; return true;
    case F::Gamma: {
        if (a < -4.0 || a > 170.0) return fail(CompileError::GammaRange);
        const double g = reciprocal_gamma(a);
        if (g == 0.0) return fail(CompileError::GammaInfinite);
        value = 1.0 / g;
        return true;
    }
    case F::Gammai:
        if (a < -4.0 || a > 170.0) return fail(CompileError::GammaRange);
        value = reciprocal_gamma(a);
        return true;
    case F::Fac: {
        if (a < -4.0 || a > 170.0) return fail(CompileError::FactorialRange);
        const double g = reciprocal_gamma(a + 1.0);
        if (g == 0.0) return fail(CompileError::FactorialInfinite);
        value = 1.0 / g;
        return true;
    }
    case F::J0: value = ::j0(a); return true;
    case F::J1: value = ::j1(a); return true;
    case F::Jn: value = ::jn(truncate_to_int16(a), b); return true;
    case F::Y0:
        if (a <= 0.0) return fail(CompileError::BesselArgument);
        value = ::y0(a);
        return true;
    case F::Y1:
        if (a <= 0.0) return fail(CompileError::BesselArgument);
        value = ::y1(a);
        return true;
    case F::Yn:
        if (b <= 0.0) return fail(CompileError::BesselArgument);
        value = ::yn(truncate_to_int16(a), b);
        return true;
    case F::Cheby: {
        // Decision: a negative order is refused while folding, with the run-time message.
        if (a < 0.0) return fail(CompileError::ChebyshevOrder);
        value = chebyshev_t(truncate_to_int16(a), b);
        return true;
    }
    case F::Ei1:
        return fold_elliptic(context, value, [&](Messages& m) { return elliptic_first(a, b, value, m); });
    case F::Ei2:
        return fold_elliptic(context, value, [&](Messages& m) { return elliptic_second(a, b, value, m); });
    case F::Eic1:
        return fold_elliptic(context, value, [&](Messages& m) { return complete_elliptic_first(a, value, m); });
    case F::Eic2:
        return fold_elliptic(context, value, [&](Messages& m) { return complete_elliptic_second(a, value, m); });
    case F::Betai:
        value = 0.0;
        if (a < 0.0 || a > 1.0) {
            context.messages.show_message(msg::kBetaiInvalidX);
        } else if (b <= 0.0) {
            context.messages.show_message(msg::kBetaiInvalidA);
        } else if (c <= 0.0) {
            context.messages.show_message(msg::kBetaiInvalidB);
        } else {
            value = betai(b, c, a, context.messages);
        }
        return true;
    case F::Gammaln:
        value = 0.0;
        if (a <= 0.0) {
            context.messages.show_message(msg::kGammalnInvalidArgument);
        } else {
            value = gammln(a);
        }
        return true;
    case F::Parea: value = normal_area(a, context.messages); return true;
    case F::Erf: value = error_function(a, context.messages); return true;
    case F::Npd: value = normal_density(a, b, c); return true;
    }
    return false;
}

}  // namespace

int truncate_to_int16(double value) {
    // Decision: orders outside the 16-bit range are clamped to it and NaN gives 0, never undefined behaviour.
    if (std::isnan(value)) return 0;
    if (value <= -32768.0) return -32768;
    if (value >= 32767.0) return 32767;
    return static_cast<int>(value);
}

ExpressionNode* fold_call(ExpressionNode* node, FoldContext& context) {
    int count = 0;
    bool all_constant = true;
    ExpressionNode** link = &node->first_arg;
    for (ExpressionNode* arg = node->first_arg; arg;) {
        ExpressionNode* next = arg->next_arg;
        arg->next_arg = nullptr;
        ExpressionNode* folded = fold_constants(arg, context);
        *link = folded;
        link = &folded->next_arg;
        all_constant = all_constant && is_constant(folded);
        ++count;
        arg = next;
    }
    // A call left incomplete by a parse error is never computed.
    const int expected = builtin_arg_count(node->subcode);
    if (!all_constant || expected == 0 || count != expected) return node;

    double args[3] = {0.0, 0.0, 0.0};
    int index = 0;
    for (const ExpressionNode* arg = node->first_arg; arg; arg = arg->next_arg) args[index++] = arg->value;
    for (ExpressionNode* arg = node->first_arg; arg;) {
        ExpressionNode* next = arg->next_arg;
        arg->next_arg = nullptr;
        free_expression(arg);
        arg = next;
    }
    node->first_arg = nullptr;

    double value = 0.0;
    if (fold_function(static_cast<BuiltinFunction>(node->subcode), args[0], args[1], args[2], value, context)) {
        node->kind = NodeKind::Constant;
        node->value = value;
    }
    return node;
}

ExpressionNode* fold_constants(ExpressionNode* node, FoldContext& context) {
    if (!node) return nullptr;
    switch (node->kind) {
    case NodeKind::Call: return fold_call(node, context);
    case NodeKind::Add:
    case NodeKind::Subtract:
    case NodeKind::Multiply:
    case NodeKind::Divide:
    case NodeKind::Modulo:
    case NodeKind::Power:
    case NodeKind::Negate: break;
    default: return node;
    }
    if (node->left) node->left = fold_constants(node->left, context);
    if (node->right) node->right = fold_constants(node->right, context);
    const bool needs_left = node->kind != NodeKind::Negate;
    // An operator left without an operand by a parse error is not computed.
    if (!node->right || (needs_left && !node->left)) return node;
    if (!is_constant(node->right) || (needs_left && !is_constant(node->left))) return node;

    const double right = node->right->value;
    const double left = needs_left ? node->left->value : 0.0;
    double value = 0.0;
    switch (node->kind) {
    case NodeKind::Add: value = left + right; break;
    case NodeKind::Subtract: value = left - right; break;
    case NodeKind::Multiply: value = left * right; break;
    case NodeKind::Divide:
        if (right == 0.0) {
            context.error = CompileError::DivideByZero;
        } else {
            value = left / right;
        }
        break;
    case NodeKind::Modulo: {
        const std::int32_t divisor = truncate_to_int32(right);
        if (right == 0.0 || divisor == 0) {
            context.error = CompileError::DivideByZero;
        } else if (divisor == -1) {
            value = 0.0;  // INT32_MIN % -1 would overflow; the remainder is 0 anyway
        } else {
            value = truncate_to_int32(left) % divisor;
        }
        break;
    }
    case NodeKind::Power: value = std::pow(left, right); break;
    case NodeKind::Negate: value = -right; break;
    default: break;
    }
    make_constant(node, value);
    return node;
}

}  // namespace kelvorin::expr
