// The settings of the memory allocator that Lumora's programs link (jemalloc), read by it
// when the process starts.
//
// Loading a large workbook makes millions of small allocations (cells, texts, the query
// engine's pages) into memory touched for the first time. Backing the heap with
// transparent huge pages turns tens of thousands of page faults into a few hundred, which
// is a third of the time of opening a 100,000-row sheet on a virtual machine. The
// MALLOC_CONF environment variable still overrides these settings.
extern "C" {
// NOLINTNEXTLINE: the name and type are fixed by the allocator.
const char* malloc_conf = "thp:always,metadata_thp:auto";
}
