/*
 * Calendar, kanban, company view and relation graph: the listeners bound once at start, in the order the page
 * expects (the kanban column heads, then the calendar grid), then the pages' buttons and controls.
 * Shared state: none. Wrapped names: none.
 */

attachKanbanColHeaders();
attachCalendar();
attachKanbanFilters();
attachCalendarButtons();
attachV360Selector();
attachGraphPage();
