#pragma once

// Which face of the daily close is presented. Only while `composing` does every change
// of the close also go to its stored draft. Never stored.
enum class DailyHandoffRoute { hidden, composing, savedReceipt };
