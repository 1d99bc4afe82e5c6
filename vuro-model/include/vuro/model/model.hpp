// The record store in one include: keys and the interner, the per-thread
// registry, stores and their reads, mutations, the bulk operations, the undo
// history with the stores' replay operations.
#pragma once

#include "vuro/model/change_record.hpp"
#include "vuro/model/model_registry.hpp"
#include "vuro/model/model_traits.hpp"
#include "vuro/model/record_key.hpp"
#include "vuro/model/record_store.hpp"
#include "vuro/model/sql_value.hpp"
#include "vuro/model/store_bulk.hpp"
#include "vuro/model/store_mutation.hpp"
#include "vuro/model/store_undo.hpp"
#include "vuro/model/undo_history.hpp"
