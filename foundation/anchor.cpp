// placeholder translation unit so the library has a source until the services land
namespace kv_foundation_detail { int foundation_anchor = 0; }
