// The store side of persistence in one include: the SQLite connection, the
// model container and its opening (schema table, table sync and rebuild),
// the transaction writer, model bindings, row readers and errors.
#pragma once

#include "vuro/persistence/change_set.hpp"
#include "vuro/persistence/connection.hpp"
#include "vuro/persistence/db_error.hpp"
#include "vuro/persistence/file_table.hpp"
#include "vuro/persistence/model_binding.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/model_declaration.hpp"
#include "vuro/persistence/row_readers.hpp"
#include "vuro/persistence/schema_table.hpp"
#include "vuro/persistence/sql_text.hpp"
#include "vuro/persistence/sql_values.hpp"
#include "vuro/persistence/table_apply.hpp"
#include "vuro/persistence/table_sync.hpp"
#include "vuro/persistence/transaction_observer.hpp"
#include "vuro/persistence/transaction_writer.hpp"
