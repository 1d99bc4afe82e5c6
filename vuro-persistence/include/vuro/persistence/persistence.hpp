// Persistence in one include: the SQLite connection, the model container and
// its opening (schema table, table sync and rebuild), the transaction writer,
// the flush, row loading, relations, live queries and their SQL, the
// worker's transactions and the database worker, model bindings, row readers
// and errors.
#pragma once

#include "vuro/persistence/change_set.hpp"
#include "vuro/persistence/committed_refresh.hpp"
#include "vuro/persistence/connection.hpp"
#include "vuro/persistence/database_worker.hpp"
#include "vuro/persistence/db_error.hpp"
#include "vuro/persistence/file_table.hpp"
#include "vuro/persistence/filter_eval.hpp"
#include "vuro/persistence/flush.hpp"
#include "vuro/persistence/id_list_changes.hpp"
#include "vuro/persistence/link_cache.hpp"
#include "vuro/persistence/live_query.hpp"
#include "vuro/persistence/live_query_refresh.hpp"
#include "vuro/persistence/model_binding.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/model_declaration.hpp"
#include "vuro/persistence/query_filter.hpp"
#include "vuro/persistence/query_sql.hpp"
#include "vuro/persistence/relations.hpp"
#include "vuro/persistence/row_cache.hpp"
#include "vuro/persistence/row_readers.hpp"
#include "vuro/persistence/schema_table.hpp"
#include "vuro/persistence/sql_text.hpp"
#include "vuro/persistence/sql_values.hpp"
#include "vuro/persistence/table_apply.hpp"
#include "vuro/persistence/table_sync.hpp"
#include "vuro/persistence/transaction_observer.hpp"
#include "vuro/persistence/transaction_writer.hpp"
#include "vuro/persistence/worker_transactions.hpp"
