/*
 * An empty body: any call happens only during constant evaluation, which rejects it.
 */
#include "core/message_catalogue.h"

namespace kelvorin::message_format {

void format_does_not_match_arguments() {}

}  // namespace kelvorin::message_format
