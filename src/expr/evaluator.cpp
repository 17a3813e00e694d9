#include "expr/evaluator.h"

#include <cmath>

#include "expr/builtin_functions.h"
#include "expr/constant_folding.h"
#include "expr/higher_functions.h"

namespace kelvorin::expr {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

// Swallows the messages of a context that has none.
class SilentMessages : public Messages {
    void write_line(int, const Message&) override {}
};

bool fail(const EvaluationContext& context, const Message& message) {
    show_evaluation_message(context, message);
    return false;
}

bool walk(const ExpressionNode* node, double variable, double& result, const EvaluationContext& context, int depth);

// An operand: Constant and Variable are read in place, others walked.
inline bool operand(const ExpressionNode* node, double variable, double& value, const EvaluationContext& context,
                    int depth) {
    if (node->kind == NodeKind::Constant) {
        value = node->value;
        return true;
    }
    if (node->kind == NodeKind::Variable) {
        value = variable;
        return true;
    }
    return walk(node, variable, value, context, depth + 1);
}

bool walk(const ExpressionNode* node, double variable, double& result, const EvaluationContext& context, int depth) {
    if (!node) return false;
    if (depth > kMaxTreeDepth) return fail(context, msg::kInvalidExpression);
    switch (node->kind) {
    case NodeKind::Constant: result = node->value; return true;
    case NodeKind::Variable: result = variable; return true;
    case NodeKind::Parameter: return read_parameter(node->subcode, result, context);
    case NodeKind::Call: {
        double args[3] = {0.0, 0.0, 0.0};
        int count = 0;
        for (const ExpressionNode* arg = node->first_arg; arg; arg = arg->next_arg) {
            double value = 0.0;
            if (!operand(arg, variable, value, context, depth)) return false;
            if (count < 3) args[count] = value;
            ++count;
        }
        return evaluate_call(node->subcode, args[0], args[1], args[2], result, context);
    }
    default: break;
    }
    double left = 0.0;
    double right = 0.0;
    if (node->left && !operand(node->left, variable, left, context, depth)) return false;
    if (node->right && !operand(node->right, variable, right, context, depth)) return false;
    switch (node->kind) {
    case NodeKind::Add: result = left + right; return true;
    case NodeKind::Subtract: result = left - right; return true;
    case NodeKind::Multiply: result = left * right; return true;
    case NodeKind::Divide:
        if (right == 0.0) return fail(context, msg::kDivisionByZero);
        result = left / right;
        return true;
    case NodeKind::Modulo:
        if (right == 0.0) return fail(context, msg::kModuloZero);
        result = std::fmod(left, right);
        return true;
    case NodeKind::Power: result = evaluation_power(left, right); return true;
    case NodeKind::Negate: result = -right; return true;
    default: return fail(context, msg::kInvalidExpression);
    }
}

}  // namespace

void show_evaluation_message(const EvaluationContext& context, const Message& message) {
    if (context.messages) context.messages->show_message(message);
}

bool read_parameter(int number, double& value, const EvaluationContext& context) {
    if (number < 0 || number > 9 || !context.param_defined || !context.param_value ||
        !context.param_defined[number]) {
        return fail(context, msg::kParameterNotDefined(number));
    }
    value = context.param_value[number];
    return true;
}

bool evaluate_call(int code, double a, double b, double c, double& result, const EvaluationContext& context) {
    SilentMessages silent;
    Messages& messages = context.messages ? *context.messages : silent;
    using F = BuiltinFunction;
    switch (static_cast<F>(code)) {
    case F::Acos:
        if (a < -1.0 || a > 1.0) return fail(context, msg::kAcosOutOfRange);
        result = std::acos(a);
        return true;
    case F::Asin:
        if (a < -1.0 || a > 1.0) return fail(context, msg::kAsinOutOfRange);
        result = std::asin(a);
        return true;
    case F::Atan: result = std::atan(a); return true;
    case F::Cos: result = std::cos(a); return true;
    case F::Sin: result = std::sin(a); return true;
    case F::Exp: result = std::exp(a); return true;
    case F::Cosh: result = std::cosh(a); return true;
    case F::Sinh: result = std::sinh(a); return true;
    case F::Tanh: result = std::tanh(a); return true;
    case F::Abs: result = std::fabs(a); return true;
    case F::Log:
        if (a <= 0.0) return fail(context, msg::kLogOfZeroOrNegative);
        result = std::log(a);
        return true;
    case F::Log10:
        if (a <= 0.0) return fail(context, msg::kLogOfZeroOrNegative);
        result = std::log10(a);
        return true;
    case F::Sqrt:
        if (a < 0.0) return fail(context, msg::kSquareRootOfNegativeNumber);
        result = std::sqrt(a);
        return true;
    case F::Tan:
        if (std::fabs(a - kHalfPi) < 1e-20) return fail(context, msg::kTanAtHalfPi);
        result = std::tan(a);
        return true;
    case F::Deg: result = a * 57.29577951308232; return true;
    case F::Rad: result = a * 0.0174532925199433; return true;
    case F::Cot: {
        if (std::fabs(std::fmod(a, kHalfPi)) < 1e-10) {
            result = 0.0;
            return true;
        }
        const double t = std::tan(a);
        if (t == 0.0) return fail(context, msg::kCotInfinite);
        result = 1.0 / t;
        return true;
    }
    case F::Sec: {
        const double cosine = std::cos(a);
        if (cosine == 0.0) return fail(context, msg::kSecInfinite);
        result = 1.0 / cosine;
        return true;
    }
    case F::Csc: {
        const double sine = std::sin(a);
        if (sine == 0.0) return fail(context, msg::kCscInfinite);
        result = 1.0 / sine;
        return true;
    }
    case F::Hav: result = (1.0 - std::cos(a)) * 0.5; return true;
    case F::Normal: result = std::exp(a * a * -0.5) * 0.39894228034270457; return true;
    case F::Max: result = b > a ? b : a; return true;
    case F::Min: result = b < a ? b : a; return true;
    case F::Step: result = b < a ? 0.0 : 1.0; return true;
    case F::Pulse: result = (a <= b && b <= c) ? 1.0 : 0.0; return true;
    case F::Gamma: {
        if (a < -4.0 || a > 170.0) return fail(context, msg::kGammaOutOfRange);
        const double g = reciprocal_gamma(a);
        if (g == 0.0) return fail(context, msg::kGammaInfinite);
        result = 1.0 / g;
        return true;
    }
    case F::Gammai:
        if (a < -4.0 || a > 170.0) return fail(context, msg::kGammaiOutOfRange);
        result = reciprocal_gamma(a);
        return true;
    case F::Fac: {
        if (a < -5.0 || a > 169.0) return fail(context, msg::kFactorialOutOfRange);
        const double g = reciprocal_gamma(a + 1.0);
        if (g == 0.0) return fail(context, msg::kFactorialInfinite);
        result = 1.0 / g;
        return true;
    }
    case F::J0: result = ::j0(a); return true;
    case F::J1: result = ::j1(a); return true;
    case F::Jn: result = ::jn(truncate_to_int16(a), b); return true;
    case F::Y0:
        if (a <= 0.0) return fail(context, msg::kY0ArgumentNotPositive);
        result = ::y0(a);
        return true;
    case F::Y1:
        if (a <= 0.0) return fail(context, msg::kY1ArgumentNotPositive);
        result = ::y1(a);
        return true;
    case F::Yn:
        if (b <= 0.0) return fail(context, msg::kYnArgumentNotPositive);
        result = ::yn(truncate_to_int16(a), b);
        return true;
    case F::Cheby: {
        // The sign is tested before truncation: toward zero, -1 + 0.00001 would become order 0.
        const double order = a + 0.00001;
        if (order < 0.0) return fail(context, msg::kChebyshevOrderNegative);
        result = chebyshev_t(truncate_to_int16(order), b);
        return true;
    }
    case F::Ei1: return elliptic_first(a, b, result, messages);
    case F::Ei2: return elliptic_second(a, b, result, messages);
    case F::Eic1: return complete_elliptic_first(a, result, messages);
    case F::Eic2: return complete_elliptic_second(a, result, messages);
    case F::Betai:
        if (a < 0.0 || a > 1.0) return fail(context, msg::kBetaiInvalidX);
        if (b <= 0.0) return fail(context, msg::kBetaiInvalidA);
        if (c <= 0.0) return fail(context, msg::kBetaiInvalidB);
        result = betai(b, c, a, messages);
        return true;
    case F::Gammaln:
        if (a <= 0.0) return fail(context, msg::kGammalnInvalidArgument);
        result = gammln(a);
        return true;
    case F::Parea: result = normal_area(a, messages); return true;
    case F::Erf: result = error_function(a, messages); return true;
    case F::Npd: result = normal_density(a, b, c); return true;
    }
    return fail(context, msg::kUnknownFunction);
}

bool evaluate_tree(const ExpressionNode* node, double variable, double& result, const EvaluationContext& context) {
    return walk(node, variable, result, context, 1);
}

}  // namespace kelvorin::expr
