/*
 * Page shell: empty date fields. A date field that holds no date, nor part of one being typed, carries the class
 * date-empty, by which the style shows it as empty. The class follows the field's value whoever sets it: the
 * user, or a script through `value`.
 */

const INPUT_VALUE = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value');

function markDateEmpty(input) {
  input.classList.toggle('date-empty', input.value === '' && !input.validity.badInput);
}

function watchDateValue(input) {
  Object.defineProperty(input, 'value', {
    configurable: true,
    get() {
      return INPUT_VALUE.get.call(this);
    },
    set(value) {
      // WebKit keeps the digits of a date being typed when a script empties a field whose value is already
      // empty (a form opened again after a date was half typed); a value set in between clears them.
      if (String(value) === '' && this.validity.badInput) INPUT_VALUE.set.call(this, '2000-01-01');
      INPUT_VALUE.set.call(this, value);
      markDateEmpty(this);
    },
  });
  markDateEmpty(input);
}

function isDateField(node) {
  return node instanceof HTMLInputElement && node.type === 'date';
}

document.querySelectorAll('input[type="date"]').forEach(watchDateValue);
// A part typed and left shows on leaving the field, as the browsers keep it.
['input', 'change', 'focusout'].forEach((type) => document.addEventListener(type, (e) => {
  if (isDateField(e.target)) markDateEmpty(e.target);
}, true));
