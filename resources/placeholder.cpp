// Keeps the resource library non-empty until the resources arrive.
namespace { [[maybe_unused]] int unused_resource_placeholder = 0; }
