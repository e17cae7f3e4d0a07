// row_sum(id, parent, name, vals) in SQL, as the registry sums a key's
// row, so a test can write rows the registry takes for its own.
#ifndef FERROWYN_TESTS_ROW_SUM_SQL_H
#define FERROWYN_TESTS_ROW_SUM_SQL_H

#include "registry/row_sum.h"

#include <sqlite3.h>

#include <string_view>

inline void AddRowSumFunction(sqlite3 *db)
{
    auto rowSum = [](sqlite3_context *context, int, sqlite3_value **args) {
        auto bytes = [](sqlite3_value *value) {
            const void *data = sqlite3_value_blob(value);
            return data ? std::string_view(static_cast<const char *>(data),
                                           size_t(sqlite3_value_bytes(value)))
                        : std::string_view();
        };
        std::optional<int64_t> parent;
        if (sqlite3_value_type(args[1]) != SQLITE_NULL)
            parent = sqlite3_value_int64(args[1]);
        sqlite3_result_int64(context, wce::registry::RowSum(sqlite3_value_int64(args[0]), parent,
                                                            bytes(args[2]), bytes(args[3])));
    };
    sqlite3_create_function(db, "row_sum", 4, SQLITE_UTF8, nullptr, rowSum, nullptr, nullptr);
}

#endif
