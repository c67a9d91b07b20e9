/*
 * Builds one generation's parts, names first because dataTypes and enumerations are constructed
 * from it.
 */
#include "ccode/McuGeneration.h"

#include "ccode/McuFileCodeOptions.h"

McuGeneration::McuGeneration(McuFileCodeOptions& o)
    : options(o), names(o.GetPrefix(), o.GetTruncate() ? o.GetTruncateCount() : -1),
      dataTypes(names), enumerations(names), api(*this), model(*this) {}
