/*
 * Round-trips the label's text through UTF-8 to the core's std::string overload.
 */
#include "app/StatusAnimation.h"

#include "core/windowing/StatusAnimation.h"

namespace korimba {

QString next_status_text(const QString& text) {
    return QString::fromStdString(next_status_text(text.toStdString()));
}

}  // namespace korimba
